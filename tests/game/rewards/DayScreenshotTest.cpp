// The check-in and both views of the piggy bank rendered offscreen
// (build/test-output/daily_checkin.png, piggy_*.png) for a person to look at: the red header, the
// fourteen day cells with the checked-in days in gold, the piggy with its gold amount, the
// countdown and the take button, gold when something can be taken and grey when not.
#include <gtest/gtest.h>

#include "DayWorld.h"
#include "game/maze/GameUI.h"
#include "support/ScreenshotTest.h"

namespace {

using day_test::DayWorld;
using testing_support::Rgba;

class DayScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Red(Rgba c) { return c.r > 190 && c.g < 110 && c.b < 100; }
  static bool Gold(Rgba c) { return c.r > 220 && c.g > 160 && c.b < 120; }
  static bool Amber(Rgba c) { return c.r > 190 && c.g > 90 && c.g < 180 && c.b < 80; }
  static bool Grey(Rgba c) {
    return c.r > 180 && c.r < 240 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 20;
  }
  static bool Pink(Rgba c) { return c.r > 220 && c.g > 90 && c.g < 200 && c.b > 130; }
};

TEST_F(DayScreenshot, TheCheckInShowsFourteenDaysWithTheCheckedOnesInGold) {
  DayWorld w;
  w.record->checkInDays = 17;  // the cycle's third day done yesterday
  w.daily->InitDailyUI("manual");
  w.app.StepSeconds(3.2f, day_test::kDt);
  auto png = w.Shoot("daily_checkin.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("dailyUI/header"), Red), Area(w.Box("dailyUI/header")) / 2);
  for (int32_t day : {1, 3}) {
    SCOPED_TRACE(day);
    const auto coin = w.Box("dailyOne" + std::to_string(day) + "/coin");
    EXPECT_GT(Count(*png, coin, Gold), Area(coin) / 4);
  }
  for (int32_t day : {4, 14}) {
    SCOPED_TRACE(day);
    const auto envelope = w.Box("dailyOne" + std::to_string(day) + "/notCheckIcon");
    EXPECT_GT(Count(*png, envelope, Red), Area(envelope) / 4);
    EXPECT_GT(Count(*png, w.Box("dailyOne" + std::to_string(day) + "/dayText"), Dark), 60);
  }
  const auto button = w.Box("checkInBtn");
  EXPECT_GT(Count(*png, button, Gold), Area(button) / 2);
}

TEST_F(DayScreenshot, ThePiggyBankShowsYesterdaysCouponsToTake) {
  DayWorld w;
  w.Piggy(1949, 0);
  w.piggy->InitPuggyBankUI("auto");
  w.piggy->SetCountDown("13:52:07");
  w.app.StepSeconds(2.2f, day_test::kDt);
  auto png = w.Shoot("piggy_take.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(w.Label("piggyUI/amountText"), "1949");
  EXPECT_GT(Count(*png, w.Box("piggyUI/amountText"), Amber), 1000);
  EXPECT_GT(Count(*png, w.Box("piggyUI/piggy"), Pink), Area(w.Box("piggyUI/piggy")) / 5);
  EXPECT_GT(Count(*png, w.Box("countDownText"), Red), 100);
  const auto button = w.Box("getButton");
  EXPECT_GT(Count(*png, button, Gold), Area(button) / 2);
}

TEST_F(DayScreenshot, ThePiggyBankShowsWhatTodayPutAsideUntilTomorrow) {
  DayWorld w;
  GameUI* game = w.Attach<GameUI>("gameUI");
  w.SetServerTime("2026-06-15 10:07:53");
  w.Piggy(0, 312);
  w.piggy->InitPuggyBankUI("manual");
  game->StartPiggyCountDown();
  w.app.StepSeconds(2.2f, day_test::kDt);
  auto png = w.Shoot("piggy_today.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(w.Label("piggyUI/amountText"), "312");
  EXPECT_EQ(w.Label("piggyUI/countDownText"), "13:52:05");
  const auto button = w.Box("getButton");
  EXPECT_GT(Count(*png, button, Grey), Area(button) / 2);
  EXPECT_EQ(Count(*png, button, Gold), 0);
}

}  // namespace
