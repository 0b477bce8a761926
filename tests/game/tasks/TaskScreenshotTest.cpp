// Both tabs of the task panel rendered offscreen (build/test-output/task_*.png) for a person to
// look at: the red header over the rows, each with its progress bar and its claim, go or claimed
// button, and the dot of a tab with something to claim.
#include <gtest/gtest.h>

#include "TaskWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using task_test::TaskWorld;
using testing_support::Rgba;

class TaskScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Red(Rgba c) { return c.r > 190 && c.g < 110 && c.b < 100; }
  static bool Gold(Rgba c) { return c.r > 220 && c.g > 160 && c.b < 120; }
  static bool Grey(Rgba c) {
    return c.r > 180 && c.r < 240 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 20;
  }

  // A player on level 9 who checked in today, watched two videos and claimed the login task.
  static void MidDay(TaskWorld& w) {
    w.record->curLevel = 9;
    w.record->todayPassLevels = {1, 2, 3, 4, 5, 6, 7, 8};
    w.record->todayWatchVideo = 2;
    w.record->totalWatchVideo = 7;
    w.record->isTodayCheck = true;
    w.record->checkInDays = 3;
    w.record->totalPiggyGetNum = 1;
    w.record->curTaskRecievedList = "1,0,0,0,0,0";
    w.record->SetcurAchieveCarriedOutList("0,1,0,0,2,0");
    w.Open();
    w.app.StepSeconds(3.2f, task_test::kDt);
  }
};

TEST_F(TaskScreenshot, TheDailyTabShowsEachGoalWithItsBarAndButton) {
  TaskWorld w;
  MidDay(w);
  auto png = w.Shoot("task_daily.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("taskUI/header"), Red), Area(w.Box("taskUI/header")) / 2);
  EXPECT_GT(Count(*png, w.Box("dailyBtn"), Gold), Area(w.Box("dailyBtn")) / 3);
  // Claimed, claimable and going rows, each with its own picture.
  EXPECT_GT(Count(*png, w.Box(TaskWorld::TaskPath(0, "reciieved")), Grey),
            Area(w.Box(TaskWorld::TaskPath(0, "reciieved"))) / 3);
  EXPECT_GT(Count(*png, w.Box(TaskWorld::TaskPath(1, "getBtn")), Gold),
            Area(w.Box(TaskWorld::TaskPath(1, "getBtn"))) / 3);
  EXPECT_GT(Count(*png, w.Box(TaskWorld::TaskPath(3, "gotoBtn")), Orange),
            Area(w.Box(TaskWorld::TaskPath(3, "gotoBtn"))) / 3);
  // The bar of 2 of 3 videos is two thirds orange.
  const auto bar = w.Box(TaskWorld::TaskPath(3, "progressBar"));
  EXPECT_GT(Count(*png, bar, Orange), Area(bar) / 3);
  EXPECT_GT(Count(*png, w.Box(TaskWorld::TaskPath(3, "titleText")), Dark), 200);
  EXPECT_GT(Count(*png, w.Box("taskTip"), Red), Area(w.Box("taskTip")) / 3);
}

TEST_F(TaskScreenshot, TheAchievementTabShowsEachLadderAtItsNextTarget) {
  TaskWorld w;
  MidDay(w);
  w.Tap("achieveBtn");
  auto png = w.Shoot("task_achievements.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("achieveBtn"), Gold), Area(w.Box("achieveBtn")) / 3);
  EXPECT_EQ(w.Label(TaskWorld::AchievePath(0, "titleText")), "通关10关");
  EXPECT_EQ(w.Label(TaskWorld::AchievePath(4, "titleText")), "累计签到7天");
  EXPECT_GT(Count(*png, w.Box(TaskWorld::AchievePath(3, "getBtn")), Gold),
            Area(w.Box(TaskWorld::AchievePath(3, "getBtn"))) / 3);
  EXPECT_GT(Count(*png, w.Box(TaskWorld::AchievePath(0, "gotoBtn")), Orange),
            Area(w.Box(TaskWorld::AchievePath(0, "gotoBtn"))) / 3);
}

}  // namespace
