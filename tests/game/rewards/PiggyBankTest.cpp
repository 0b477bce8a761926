// The piggy bank on the shipped layout: its two views, taking yesterday's coupons through the
// server and a failed take, the check-in that follows an automatic opening, and the redraw at the
// day's change from the last account reply.
#include <gtest/gtest.h>

#include "DayWorld.h"
#include "game/maze/GameUI.h"

namespace {

using day_test::DayWorld;
using day_test::Json;
using day_test::kDt;

// Yesterday's amount takes precedence: with 300 and 62 the panel shows 300 and can be taken from.
// With nothing from yesterday it shows today's amount, even a zero, and the button is off.
TEST(PiggyBank, ShowsWhatCanBeTakenOrWhatTodayPutAside) {
  struct Case {
    float yesterday, today;
    const char* amount;
    const char* picture;
    bool canTake;
  };
  const Case cases[] = {
      {0, 12.5f, "12.5", "recoeve_N", false},
      {0, 0, "0", "recoeve_N", false},
      {300, 62, "300", "recieve_Y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    DayWorld w;
    w.Piggy(c.yesterday, c.today);
    w.piggy->InitPuggyBankUI("manual");
    w.app.Step(kDt);
    EXPECT_EQ(w.Label("piggyUI/amountText"), c.amount);
    EXPECT_EQ(w.Get<engine::ui::Image>("getBtnImg")->SpriteName(), c.picture);
    EXPECT_EQ(w.piggy->canRecieve, c.canTake);
    EXPECT_TRUE(w.Registered("piggyUI"));
    EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"piggy"}));
    EXPECT_EQ(w.Calls("piggy_show"), (std::vector<Json>{{{"open_mode", "manual"}}}));
    // Opening reports no success, even when there are coupons to take.
    EXPECT_TRUE(w.Events("piggy_success").empty());
    EXPECT_FALSE(w.Shown("piggyUI/closeBtn"));
    w.app.StepSeconds(2.1f, kDt);
    EXPECT_TRUE(w.Shown("piggyUI/closeBtn"));
    // With nothing to take the button only clicks.
    if (!c.canTake) {
      const size_t clicks = w.app.Audio().History().size();
      w.Tap("getButton");
      EXPECT_GT(w.app.Audio().History().size(), clicks);
      // Gives a request sent by mistake time to reach the server; without it the empty list below
      // would prove little.
      ASSERT_TRUE(w.Settle());
      EXPECT_TRUE(w.server->Requests("/account/yesterdayCoin/take").empty());
      EXPECT_FALSE(w.Shown("loadUI"));
      EXPECT_TRUE(w.Events("piggy_click").empty());
    }
  }
}

// The take's reply holds the amount taken, but the panel is redrawn from the account fetched after
// it: 300 from yesterday becomes 0, so today's 62 appears and the button turns off.
TEST(PiggyBank, TakingRedrawsFromTheAccountThatFollows) {
  DayWorld w;
  w.Piggy(300, 62);
  // Both answers must be in place before the tap, as the account request follows the take without
  // another tap.
  w.server->Answer("/account/yesterdayCoin/take", 6000,
                   {{"coinAmount", 300}, {"coinAmountRmb", 0.03}});
  w.server->Answer("/account/info", 6000,
                   {{"coinTotal", 1300}, {"coinFreezeYesterday", 0}, {"coinFreezeToday", 62}});
  w.piggy->InitPuggyBankUI("auto");
  w.ClearRecords();
  w.Tap("getButton");
  EXPECT_TRUE(w.Shown("loadUI"));
  EXPECT_EQ(w.Calls("piggy_click"), (std::vector<Json>{{{"open_mode", "auto"}}}));
  // The place that opening entered is already left when the take starts, although the panel still
  // shows.
  EXPECT_TRUE(w.main->endPos.empty());
  ASSERT_TRUE(w.StepUntil([&] { return !w.Shown("loadUI"); }));
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.server->Requests("/account/yesterdayCoin/take").size(), 1u);
  EXPECT_EQ(w.record->userCoinsNum, 1300);
  // Counts takes, not coupons: one take of 300 adds 1.
  EXPECT_EQ(w.record->totalPiggyGetNum, 1);
  // Now today's amount, nothing to take.
  EXPECT_EQ(w.Label("piggyUI/amountText"), "62");
  EXPECT_FALSE(w.piggy->canRecieve);
  EXPECT_EQ(w.Calls("piggy_success"), (std::vector<Json>{{{"open_mode", "auto"}}}));
}

// On a refusal the overlay must go away too, or the second tap could not get through. No account
// is fetched, so the panel keeps its 300.
TEST(PiggyBank, AFailedTakeChangesNothingAndMayBeTriedAgain) {
  DayWorld w;
  w.Piggy(300, 0);
  w.server->Answer("/account/yesterdayCoin/take", 4400, nullptr, "暂无可领取的红包券");
  w.piggy->InitPuggyBankUI("manual");
  w.Tap("getButton");
  ASSERT_TRUE(w.StepUntil([&] { return !w.Shown("loadUI"); }));
  ASSERT_TRUE(w.Settle());
  EXPECT_TRUE(w.server->Requests("/account/info").empty());
  EXPECT_EQ(w.record->totalPiggyGetNum, 0);
  EXPECT_TRUE(w.piggy->canRecieve);
  EXPECT_EQ(w.Label("piggyUI/amountText"), "300");
  w.Tap("getButton");
  ASSERT_TRUE(w.Settle());
  // Requests add up over the test, so 2 means that the second tap reached the server as well.
  EXPECT_EQ(w.server->Requests("/account/yesterdayCoin/take").size(), 2u);
}

// The check-in follows when three conditions hold together: the opening was automatic, today is
// not checked in and the free packet has been taken. Each of the other cases breaks one of them.
TEST(PiggyBank, OnlyAnAutomaticOpeningIsFollowedByTheCheckIn) {
  struct Case {
    const char* mode;
    bool checkedIn, freePacketTaken, checkInFollows;
  };
  const Case cases[] = {
      {"auto", false, true, true}, {"manual", false, true, false}, {"achieve", false, true, false},
      {"auto", true, true, false}, {"auto", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.checkedIn ? " checked in" : "") +
                 (c.freePacketTaken ? "" : " before the free packet"));
    DayWorld w;
    w.record->isTodayCheck = c.checkedIn;
    // Overrides the true that DayWorld sets for its tests.
    w.record->hasFristShowAdFree = c.freePacketTaken;
    w.piggy->InitPuggyBankUI(c.mode);
    w.ClearRecords();
    w.Tap("piggyUI/bottomCloseBtn");
    EXPECT_FALSE(w.Registered("piggyUI"));
    EXPECT_EQ(w.EventCount("piggy_close"), 1u);
    EXPECT_EQ(w.JavaCallCount("hideBanner") > 0, true);
    EXPECT_EQ(w.Registered("dailyUI"), c.checkInFollows);
    // The piggy bank's own place must be gone in both outcomes, leaving the check-in's or nothing.
    EXPECT_EQ(w.main->endPos,
              c.checkInFollows ? std::vector<std::string>{"checkin"} : std::vector<std::string>{});
    // The check-in takes over the automatic mode, which its own reports then carry.
    if (c.checkInFollows) EXPECT_EQ(w.daily->enterMode, "auto");
  }
}

TEST(PiggyBank, TheDaysChangeRedrawsAnOpenPanelFromTheLastAccountReply) {
  DayWorld w;
  GameUI* game = w.Attach<GameUI>("gameUI");
  w.SetServerTime("2026-06-15 23:59:58");
  w.Piggy(0, 62);
  w.piggy->InitPuggyBankUI("manual");
  // The countdown belongs to GameUI, not to the panel, so it has to be started here for the day's
  // change to be noticed.
  game->StartPiggyCountDown();
  w.app.Step(kDt);
  EXPECT_EQ(w.Label("piggyUI/countDownText"), "00:00:02");
  // The account that came in meanwhile says yesterday's coupons are there; the panel shows them
  // at the day's change without asking the server.
  w.Piggy(62, 0);
  // The label reads 62 before and after the change, first as today's amount and then as
  // yesterday's, so it cannot show the redraw. The take flag and the button's picture do: changing
  // the record alone leaves the flag false.
  EXPECT_EQ(w.Label("piggyUI/amountText"), "62");
  EXPECT_FALSE(w.piggy->canRecieve);
  // From 23:59:58 this passes midnight, when the countdown ends and the panel is redrawn.
  w.app.StepSeconds(2.1f, kDt);
  EXPECT_TRUE(w.piggy->canRecieve);
  EXPECT_EQ(w.Get<engine::ui::Image>("getBtnImg")->SpriteName(), "recieve_Y");
  EXPECT_TRUE(w.server->Requests("/account/info").empty());
  EXPECT_TRUE(w.Events("piggy_success").empty());
}

}  // namespace
