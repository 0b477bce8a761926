// The check-in panel on the shipped layout: the fourteen-day cycle, opening from its sources, the
// check-in through a Daily packet that counts once granted, and closing.
#include <gtest/gtest.h>

#include "DayWorld.h"
#include "game/ads/CVemora.h"

namespace {

using day_test::DayWorld;
using day_test::Json;
using day_test::kDt;

// Gives 1 to n in rising order, the order in which MarkedDays collects the cells, so comparing the
// two lists also catches a gap or a mark on the wrong day. For n = 0 it is empty.
std::vector<int32_t> Days(int32_t n) {
  std::vector<int32_t> days;
  for (int32_t k = 1; k <= n; ++k) days.push_back(k);
  return days;
}

TEST(DailyCheckIn, TheStripMarksTheDaysOfTheCurrentCycle) {
  struct Case {
    int32_t checkInDays;
    bool today;
    int32_t marked;
  };
  const Case cases[] = {
      {0, false, 0},
      {3, false, 3},
      {3, true, 3},
      {13, true, 13},
      // A full cycle counts as 14 on the day it was completed, as none on the next.
      {14, true, 14},
      {14, false, 0},
      {15, false, 1},
      {28, true, 14},
      {29, true, 1},
  };
  // Each case checks the arithmetic and then the drawn panel. With 15 days and today still open,
  // one day of the second cycle is marked (15 - 14); with 28 and today done, the second cycle is
  // full and shows 14.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.checkInDays) + (c.today ? " (today done)" : ""));
    EXPECT_EQ(DailyUI::CheckedDaysOfCycle(c.checkInDays, c.today), c.marked);
    DayWorld w;
    w.record->checkInDays = c.checkInDays;
    w.record->isTodayCheck = c.today;
    // The record has to be filled before this call. No frame is stepped before the marks are read,
    // so opening itself must draw them.
    w.daily->InitDailyUI("manual");
    EXPECT_EQ(w.MarkedDays(), Days(c.marked));
    EXPECT_EQ(w.Label("dailyOne14/dayText"), "第14天");
  }
}

TEST(DailyCheckIn, OpeningShowsTheCellsAndReportsItsSource) {
  for (const char* mode : {"manual", "task", "achieve", "auto"}) {
    SCOPED_TRACE(mode);
    DayWorld w;
    w.daily->InitDailyUI(mode);
    w.app.Step(kDt);
    ASSERT_EQ(w.daily->dailyOnes.size(), 14u);
    for (int32_t k = 1; k <= 14; ++k)
      EXPECT_EQ(w.Label("dailyOne" + std::to_string(k) + "/dayText"),
                "第" + std::to_string(k) + "天");
    EXPECT_TRUE(w.Registered("dailyUI"));
    EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"checkin"}));
    // Comparing the whole list demands exactly one report as well as the right mode.
    EXPECT_EQ(w.Calls("checkin_show"), (std::vector<Json>{{{"open_mode", mode}}}));
    EXPECT_EQ(w.JavaCallCount("showBanner"), 1u);
    EXPECT_EQ(w.daily->checkInPicture, "notCheck");
    EXPECT_TRUE(w.daily->checkInBtn->interactable);
    // The close button is held back: still hidden after one frame, it must be there once 3.1
    // seconds have passed.
    EXPECT_FALSE(w.Shown("dailyUI/closeBtn"));
    w.app.StepSeconds(3.1f, kDt);
    EXPECT_TRUE(w.Shown("dailyUI/closeBtn"));
  }
}

// The tap on the check-in button opens the packet and leaves the count at 4. The packet's own
// button leads to the rewarded video, and the grant that follows raises the count to 5, redraws
// the panel and sends the reports.
TEST(DailyCheckIn, TheCheckInCountsOnceItsPacketIsGranted) {
  DayWorld w;
  w.StartAds();
  w.record->checkInDays = 4;
  w.daily->InitDailyUI("manual");
  w.app.Step(kDt);
  // Drops what the opening recorded, so the lists below hold what the taps caused.
  w.ClearRecords();
  w.Tap("checkInBtn");
  EXPECT_EQ(w.Label("packetUI/title_text"), "签到红包");
  EXPECT_EQ(w.Calls("checkin_click"), (std::vector<Json>{{{"open_mode", "manual"}}}));
  EXPECT_EQ(w.record->checkInDays, 4);
  w.Tap("packetUI/getBtn");
  // The packet's opened page marks the grant; settling afterwards lets the remaining requests
  // finish before the record and the sent documents are read.
  ASSERT_TRUE(w.StepUntil([&] { return w.packet->getObjShown; }));
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.JavaCalls("showRewardVideo").at(0).args.at(1).AsString(), "sc_Daily");
  EXPECT_EQ(w.record->checkInDays, 5);
  EXPECT_TRUE(w.record->isTodayCheck);
  EXPECT_EQ(w.MarkedDays(), Days(5));
  EXPECT_EQ(w.daily->checkInPicture, "hasChecked");
  EXPECT_FALSE(w.daily->checkInBtn->interactable);
  EXPECT_EQ(w.Calls("checkin_done"), (std::vector<Json>{{{"open_mode", "manual"}, {"days", 5}}}));
  EXPECT_EQ(w.Reported("checkin_times"), (std::vector<Json>{5}));
  // More than one update may have gone out by now; the last one must carry the new count.
  EXPECT_EQ(w.Sent("content1").back()["userSave"]["checkinDays"], 5);
  EXPECT_EQ(w.Sent("content2").back()["data"]["todayCheckIn"], 1);
}

// The refusal path: the packet is closed in place of playing its video, so the count stays 0 and
// the button can still be pressed on the panel, which remains open underneath.
TEST(DailyCheckIn, APacketClosedWithoutItsVideoLeavesTheDayOpen) {
  DayWorld w;
  w.StartAds();
  w.daily->InitDailyUI("auto");
  w.Tap("checkInBtn");
  w.Tap("packetUI/bottomCloseBtn");
  ASSERT_TRUE(w.Settle());
  EXPECT_FALSE(w.record->isTodayCheck);
  EXPECT_EQ(w.record->checkInDays, 0);
  EXPECT_TRUE(w.MarkedDays().empty());
  EXPECT_TRUE(w.daily->checkInBtn->interactable);
  EXPECT_TRUE(w.Registered("dailyUI"));
}

TEST(DailyCheckIn, OnceCheckedInTheButtonStaysDisabledAtEveryOpening) {
  DayWorld w;
  w.record->checkInDays = 1;
  w.record->isTodayCheck = true;
  // The second round reopens the same panel object, so it also covers state left behind by the
  // first closing.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    w.daily->InitDailyUI("manual");
    // Needed for the tap on the close button further down, which is hidden at first.
    w.app.StepSeconds(3.1f, kDt);
    EXPECT_EQ(w.daily->checkInPicture, "hasChecked");
    EXPECT_FALSE(w.daily->checkInBtn->interactable);
    w.Tap("checkInBtn");
    EXPECT_FALSE(w.Registered("packetUI"));
    w.Tap("dailyUI/closeBtn");
    EXPECT_FALSE(w.Registered("dailyUI"));
  }
  EXPECT_TRUE(w.Events("checkin_click").empty());
}

TEST(DailyCheckIn, ClosingUndoesTheOpening) {
  DayWorld w;
  // An earlier place is put in beforehand: closing must remove the panel's own entry and leave
  // this one.
  w.main->endPos = {"level_select"};
  w.daily->InitDailyUI("task");
  w.ClearRecords();
  const size_t clicks = w.app.Audio().History().size();
  w.Tap("dailyUI/bottomCloseBtn");
  EXPECT_FALSE(w.daily->GetObject().ActiveSelf());
  EXPECT_FALSE(w.Registered("dailyUI"));
  // Closing has to add at least one sound to the history; how many is left open.
  EXPECT_GT(w.app.Audio().History().size(), clicks);
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"level_select"}));
  EXPECT_EQ(w.Calls("checkin_close"), (std::vector<Json>{{{"open_mode", "task"}}}));
  EXPECT_EQ(w.JavaCallCount("hideBanner"), 1u);
}

}  // namespace
