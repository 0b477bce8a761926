// The task panel on the shipped layout: the stored claim lists, what the rows show, claims through
// Task and Achieve packets that count once granted, the tabs, the dots, the go buttons and
// closing.
#include <gtest/gtest.h>

#include "TaskWorld.h"
#include "engine/ui/Image.h"

namespace {

using task_test::Json;
using task_test::kDt;
using task_test::TaskWorld;

// Both lists get the same text but by different routes: the daily text is assigned to its field,
// the achievement text goes through a setter. One bad entry discards the whole list, so "1,,0"
// reads as six zeros and not as 1 and 0.
TEST(TaskClaims, AStoredListThatIsNotOneStartsOverWithAnErrorLine) {
  struct Case {
    const char* stored;
    // Spaces around a number are accepted and so is a list shorter than six, so "1,0,1" stays
    // three entries long. An empty entry, a sign, a fraction or a value beyond 32 bits makes the
    // text unreadable.
    std::vector<int32_t> read;
    bool error;
  };
  const std::vector<int32_t> start{0, 0, 0, 0, 0, 0};
  const Case cases[] = {
      {"0,0,0,0,0,0", start, false},  {"1,0,1", {1, 0, 1}, false},
      {" 1, 2 ,0", {1, 2, 0}, false}, {"", start, true},
      {"a,b,c", start, true},         {"1,,0", start, true},
      {"1,0,", start, true},          {"1.5,0", start, true},
      {"-1,0", start, true},          {"99999999999,0", start, true},
      {"[1,0]", start, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TaskWorld w;
    w.record->curTaskRecievedList = c.stored;
    w.record->SetcurAchieveCarriedOutList(c.stored);
    w.tasks->InitTaskJson();
    w.tasks->InitAchieveJson();
    EXPECT_EQ(w.tasks->taskRecievedList, c.read);
    // The setter keeps the start value for an empty text; the panel reads the same then.
    EXPECT_EQ(w.tasks->achieveRecievedList, c.read);
    // One flag covers both lists. For the empty text it is the daily list that logs, because the
    // achievement setter has kept its start value.
    EXPECT_EQ(w.log->Contains("is not a list of numbers"), c.error);
    // Document 1 carries what the panel holds from now on.
    EXPECT_EQ(w.record->curAchieveCarriedOutList(), w.tasks->GetUserAchieveRecievedList());
  }
}

// In each case exactly one of the claim button, the go button and the claimed mark is visible, and
// the claimed mark wins over the progress.
TEST(TaskRows, DailyGoalsShowTheirProgressAndTheirButton) {
  struct Case {
    const char* name;
    int32_t goal;
    std::function<void(UserDataStorage&)> state;
    const char* claims;  // the stored daily claims
    const char* text;
    // Fill of the progress image from 0 to 1, the count divided by the target and capped at 1.
    float bar;
    bool claim, go, mark;
  };
  const Case cases[] = {
      {"goal 0 is always reached", 0, [](UserDataStorage&) {}, "0,0,0,0,0,0", "1/1", 1, true, false,
       false},
      {"not checked in", 1, [](UserDataStorage&) {}, "0,0,0,0,0,0", "0/1", 0, false, true, false},
      {"checked in", 1, [](UserDataStorage& r) { r.isTodayCheck = true; }, "0,0,0,0,0,0", "1/1", 1,
       true, false, false},
      {"3 of 5 levels", 2,
       [](UserDataStorage& r) {
         // Three levels against a target of five give "3/5" and a fill of 0.6. The case with seven
         // levels stops at "5/5", and the claimed case shows "5/5" with no level passed at all.
         r.todayPassLevels = {1, 2, 3};
       },
       "0,0,0,0,0,0", "3/5", 0.6f, false, true, false},
      {"7 levels show the target", 2,
       [](UserDataStorage& r) { r.todayPassLevels = {1, 2, 3, 4, 5, 6, 7}; }, "0,0,0,0,0,0", "5/5",
       1, true, false, false},
      {"videos", 3, [](UserDataStorage& r) { r.todayWatchVideo = 2; }, "0,0,0,0,0,0", "2/3",
       2.f / 3, false, true, false},
      {"skips", 4, [](UserDataStorage& r) { r.todaySkipLevelNum = 1; }, "0,0,0,0,0,0", "1/1", 1,
       true, false, false},
      {"claimed today", 2, [](UserDataStorage&) {}, "0,0,1,0,0,0", "5/5", 1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskWorld w;
    // The record has to be filled before Open, which parses the stored claims and then builds the
    // rows from them.
    c.state(*w.record);
    w.record->curTaskRecievedList = c.claims;
    w.Open();
    EXPECT_EQ(w.Label(TaskWorld::TaskPath(c.goal, "progressText")), c.text);
    auto* bar = w.Get<engine::ui::Image>(TaskWorld::TaskPath(c.goal, "progressImg"));
    // Stops here if the layout has no such image, since the next line dereferences it.
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->fillAmount, c.bar);
    EXPECT_EQ(w.Shown(TaskWorld::TaskPath(c.goal, "getBtn")), c.claim);
    EXPECT_EQ(w.Shown(TaskWorld::TaskPath(c.goal, "gotoBtn")), c.go);
    EXPECT_EQ(w.Shown(TaskWorld::TaskPath(c.goal, "reciieved")), c.mark);
  }
}

// The number of steps already claimed doubles as the index of the next target: with 1 claimed, the
// ladder 10, 20, 30 offers 20.
TEST(TaskRows, AnAchievementOffersEveryStepOfItsLadderButTheLast) {
  TaskWorld w;
  // The "x" in the title is the placeholder that TitleOf replaces with the target.
  AchieveItem ladder{0, "通关x关", {10, 20, 30}, 0};
  EXPECT_EQ(AchieveOne::TitleOf(ladder, 10), "通关10关");
  w.record->curLevel = 26;  // 25 levels passed
  // The row sits on a bare object without the shipped layout, so the checks read its fields and
  // not labels on screen.
  AchieveOne& row = w.app.CreateObject("row")->AddComponent<AchieveOne>();
  struct Step {
    int32_t claimed;
    const char* title;
    const char* text;
    bool claim, go, mark;
  };
  // With 25 levels passed, 10 and 20 are reached and 30 is not, yet the row at 30 reads "30/30". A
  // claimed count of 3, past the end of the ladder, still shows the last target.
  const Step steps[] = {
      {0, "通关10关", "10/10", true, false, false},
      {1, "通关20关", "20/20", true, false, false},
      // The last target is shown as finished, never offered.
      {2, "通关30关", "30/30", false, true, true},
      {3, "通关30关", "30/30", false, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.claimed);
    row.InitAchieveOne(ladder, s.claimed);
    EXPECT_EQ(row.titleText, s.title);
    EXPECT_EQ(row.progressText, s.text);
    EXPECT_EQ(row.getShown, s.claim);
    EXPECT_EQ(row.gotoShown, s.go);
    EXPECT_EQ(row.recievedShown, s.mark);
    // The static check must agree with the button, so that a claim is possible exactly when the
    // row offers it.
    EXPECT_EQ(AchieveOne::CanClaim(ladder, s.claimed), s.claim);
  }
  // Short of the next target: its progress and the go button.
  w.record->curLevel = 16;
  // One step claimed makes 20 the next target; level 16 means 15 passed, and 15 / 20 fills 0.75 of
  // the bar.
  row.InitAchieveOne(ladder, 1);
  EXPECT_EQ(row.progressText, "15/20");
  EXPECT_FLOAT_EQ(row.progress, 0.75f);
  EXPECT_TRUE(row.gotoShown);
  EXPECT_FALSE(row.getShown);
  // A ladder of nothing is finished, not a crash.
  row.InitAchieveOne(AchieveItem{1, "x", {}, 0}, 0);
  EXPECT_TRUE(row.recievedShown);
}

// Follows a claim from the tap through the video to the server's grant, and checks that the list,
// the total, the row, the dot and the uploaded documents change after the grant.
TEST(TaskClaims, ADailyTaskCountsOnceItsPacketIsGranted) {
  TaskWorld w;
  w.StartAds();
  w.Open();
  ASSERT_TRUE(w.Shown("taskTip"));
  // Drops what opening the panel recorded, so the exact comparison of calls below sees just the
  // tap.
  w.ClearRecords();
  w.Tap(TaskWorld::TaskPath(0, "getBtn"));
  EXPECT_TRUE(w.Registered("packetUI"));
  EXPECT_EQ(w.Label("packetUI/title_text"), "任务红包");
  // Reported indexes start at 1 while goals are numbered from 0, so goal 0 is sent as 1.
  EXPECT_EQ(w.Calls("daily_task_get"), (std::vector<Json>{{{"index", 1}}}));
  // Nothing counts before the server has granted the packet.
  EXPECT_EQ(w.tasks->taskRecievedList[0], 0);
  // The panel remembers the row whose packet is open. The grant uses it to know what to count and
  // it is null again afterwards.
  EXPECT_EQ(w.tasks->taskOne, &w.Task(0));

  ASSERT_TRUE(w.WatchPacket());
  // The second argument of the video call names the place it was started from, here the task
  // claim.
  EXPECT_EQ(w.JavaCalls("showRewardVideo").at(0).args.at(1).AsString(), "sc_Task");
  EXPECT_EQ(w.tasks->taskRecievedList[0], 1);
  EXPECT_EQ(w.record->curTaskRecievedList, "1,0,0,0,0,0");
  EXPECT_EQ(w.record->totalTaskGetNum, 1);
  EXPECT_EQ(w.tasks->taskOne, nullptr);
  EXPECT_TRUE(w.Shown(TaskWorld::TaskPath(0, "reciieved")));
  EXPECT_FALSE(w.Shown(TaskWorld::TaskPath(0, "getBtn")));
  // Nothing else is reached today: the dot goes.
  EXPECT_FALSE(w.tasks->hasTaskCanReceive);
  EXPECT_FALSE(w.Shown("taskTip"));
  // The day's document carries the claim.
  const auto days = w.Sent("content2");
  // Guards the back() below, which is undefined on an empty list. The last upload is the one
  // compared, since earlier ones can predate the claim.
  ASSERT_FALSE(days.empty());
  EXPECT_EQ(days.back()["data"]["todayTaskRecievedList"], "1,0,0,0,0,0");
  EXPECT_EQ(w.Sent("content1").back()["userSave"]["totalTaskGetNum"], 1);
}

// Unlike a daily goal, a granted achievement moves on to its next step, so the same row can be
// claimable again at once.
TEST(TaskClaims, AnAchievementStepCountsOnceItsPacketIsGranted) {
  TaskWorld w;
  w.StartAds();
  // Three days satisfy both the first step (1 day) and the second (3 days), which keeps the row
  // claimable after the first claim.
  w.record->checkInDays = 3;
  w.Open();
  w.Tap("achieveBtn");
  ASSERT_TRUE(w.Shown(TaskWorld::AchievePath(4, "getBtn")));
  EXPECT_EQ(w.Label(TaskWorld::AchievePath(4, "titleText")), "累计签到1天");
  w.ClearRecords();
  w.Tap(TaskWorld::AchievePath(4, "getBtn"));
  EXPECT_EQ(w.Label("packetUI/title_text"), "成就红包");
  EXPECT_EQ(w.Calls("achievement_task_get"), (std::vector<Json>{{{"index", 5}}}));
  ASSERT_TRUE(w.WatchPacket());
  // The entry counts claimed steps and is not a yes/no mark: 1 now points at the second target.
  EXPECT_EQ(w.tasks->achieveRecievedList[4], 1);
  EXPECT_EQ(w.record->totalAchieveGetNum, 1);
  EXPECT_EQ(w.Sent("content1").back()["userSave"]["achieveList"], "0,0,0,0,1,0");
  // The next step of the ladder: 3 of 3 days, claimable again.
  EXPECT_EQ(w.Label(TaskWorld::AchievePath(4, "titleText")), "累计签到3天");
  EXPECT_EQ(w.Label(TaskWorld::AchievePath(4, "progressText")), "3/3");
  EXPECT_TRUE(w.tasks->hasAchieveCanReceive);
}

// Covers the two ways out of a packet without a reward. In both, nothing is sent to the draw
// address and the claim stays open.
TEST(TaskClaims, APacketClosedOrNotWatchedLeavesTheGoalClaimable) {
  for (const bool watchedPartly : {false, true}) {
    SCOPED_TRACE(watchedPartly ? "the video is closed early" : "the packet is closed");
    TaskWorld w;
    if (watchedPartly)
      w.Network().GetScript().rewardOutcome = bridge::standin::AdsStandin::RewardOutcome::Close;
    // The outcome is scripted before the ads start, so the video played for this packet already
    // ends early.
    w.StartAds();
    w.Open();
    w.Tap(TaskWorld::TaskPath(0, "getBtn"));
    if (watchedPartly) {
      w.Tap("packetUI/getBtn");
      // Gives the video time to play and be closed; after that the packet is still on screen and
      // has to be closed by hand.
      w.app.StepSeconds(20, kDt);
      ASSERT_TRUE(w.Settle());
    }
    w.Tap("packetUI/bottomCloseBtn");
    EXPECT_FALSE(w.Registered("packetUI"));
    EXPECT_TRUE(w.server->Requests("/redPacket/drawAppoint/v2").empty());
    EXPECT_EQ(w.tasks->taskRecievedList[0], 0);
    EXPECT_EQ(w.record->totalTaskGetNum, 0);
    EXPECT_TRUE(w.Shown(TaskWorld::TaskPath(0, "getBtn")));
    EXPECT_TRUE(w.Shown("taskTip"));
  }
}

// Calls the setup steps one by one and leaves out CheckState, so the panel has to open correctly
// without it.
TEST(TaskPanel, OpensOnTheDailyTabAndTheTabsKeepTheirPlace) {
  TaskWorld w;
  w.tasks->InitTaskJson();
  w.tasks->InitAchieveJson();
  w.tasks->InitTaskUI();
  w.app.Step(kDt);
  EXPECT_TRUE(w.Registered("taskUI"));
  EXPECT_TRUE(w.Shown("taskList"));
  EXPECT_FALSE(w.Shown("achieveList"));
  EXPECT_EQ(w.Get<engine::ui::Image>("dailyBtn")->SpriteName(), "tab_on");
  EXPECT_EQ(w.Get<engine::ui::Image>("achieveBtn")->SpriteName(), "tab_off");
  // The open tab puts its name on the main screen's position list. Changing tabs replaces that
  // entry, so the list stays one long until closing empties it.
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"daily_task"}));
  EXPECT_EQ(w.Calls("task_click"), (std::vector<Json>{{{"position", "daily_task"}}}));
  EXPECT_EQ(w.JavaCallCount("showBanner"), 1u);
  EXPECT_FALSE(w.Shown("taskUI/closeBtn"));
  EXPECT_TRUE(w.Shown("taskUI/bottomCloseBtn"));
  // The top close button appears after about three seconds: still hidden at 2.9, visible at 3.1.
  // The bottom one is there from the start.
  w.app.StepSeconds(2.9f, kDt);
  EXPECT_FALSE(w.Shown("taskUI/closeBtn"));
  w.app.StepSeconds(0.2f, kDt);
  EXPECT_TRUE(w.Shown("taskUI/closeBtn"));

  // The sound history grows with the tap, which shows that a tab click is audible.
  const size_t clicks = w.app.Audio().History().size();
  w.Tap("achieveBtn");
  EXPECT_GT(w.app.Audio().History().size(), clicks);
  EXPECT_TRUE(w.Shown("achieveList"));
  EXPECT_FALSE(w.Shown("taskList"));
  EXPECT_EQ(w.Get<engine::ui::Image>("achieveBtn")->SpriteName(), "tab_on");
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"achievement_task"}));
  // Tapping the tab that is already open is still reported, giving four clicks (opening,
  // achievement, daily, daily), but adds no second position entry.
  w.Tap("dailyBtn");
  w.Tap("dailyBtn");
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"daily_task"}));
  EXPECT_EQ(w.Calls("task_click").size(), 4u);

  w.Tap("taskUI/closeBtn");
  EXPECT_FALSE(w.Registered("taskUI"));
  EXPECT_TRUE(w.main->endPos.empty());
  EXPECT_EQ(w.EventCount("task_close"), 1u);
  EXPECT_EQ(w.JavaCallCount("hideBanner"), 1u);
}

// A go button either opens another panel over this one or closes the task panel, which leads back
// to the game.
TEST(TaskPanel, GoButtonsLeadWhereTheirGoalIsMet) {
  struct Case {
    bool achievement;
    int32_t goal;
    const char* opens;  // panel opened, or null
    const char* mode;   // its source
    bool closes;        // the task panel closes
  };
  const Case cases[] = {
      {false, 1, "dailyUI", "task", false},   {false, 2, nullptr, nullptr, true},
      {false, 3, nullptr, nullptr, true},     {false, 4, nullptr, nullptr, true},
      {true, 0, nullptr, nullptr, true},      {true, 1, nullptr, nullptr, true},
      {true, 2, nullptr, nullptr, true},      {true, 3, "piggyUI", "achieve", false},
      {true, 4, "dailyUI", "achieve", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.achievement ? "achievement " : "daily ") + std::to_string(c.goal));
    TaskWorld w;
    w.Open();
    // Achievement rows sit on the second tab, which has to be in front before their buttons can be
    // tapped. Clearing the records afterwards keeps this tap out of the counts.
    if (c.achievement) w.Tap("achieveBtn");
    w.ClearRecords();
    const std::string path = c.achievement ? TaskWorld::AchievePath(c.goal, "gotoBtn")
                                           : TaskWorld::TaskPath(c.goal, "gotoBtn");
    ASSERT_TRUE(w.Shown(path));
    w.Tap(path);
    EXPECT_EQ(w.Calls(c.achievement ? "achievement_task_click" : "daily_task_click"),
              (std::vector<Json>{{{"index", c.goal + 1}}}));
    EXPECT_EQ(w.Registered("taskUI"), !c.closes);
    EXPECT_EQ(w.EventCount("task_close"), c.closes ? 1u : 0u);
    if (c.opens) {
      EXPECT_TRUE(w.Registered(c.opens));
      // The opened panel stores where it was entered from, "task" or "achieve", so each case also
      // tells the two sources apart.
      EXPECT_EQ(std::string(c.opens) == "dailyUI" ? w.daily->enterMode : w.piggy->enterMode,
                c.mode);
    }
  }
  // Goal 0 is always reached: its go button never shows; pressed anyway it only reports.
  TaskWorld w;
  w.Open();
  w.ClearRecords();
  // The handler is called directly because a hidden button cannot be tapped.
  w.tasks->OnClickTaskGoto(w.Task(0));
  EXPECT_EQ(w.Calls("daily_task_click"), (std::vector<Json>{{{"index", 1}}}));
  EXPECT_TRUE(w.Registered("taskUI"));
}

// Goal 0 is reached without doing anything, so it is stored as claimed here; otherwise the daily
// dot would be lit from the start.
TEST(TaskPanel, TheDotsFollowWhatCanBeClaimed) {
  TaskWorld w;
  w.record->curTaskRecievedList = "1,0,0,0,0,0";
  w.tasks->InitTaskJson();
  w.tasks->InitAchieveJson();
  w.tasks->CheckState();
  EXPECT_FALSE(w.tasks->hasTaskCanReceive);
  EXPECT_FALSE(w.tasks->hasAchieveCanReceive);
  // A check-in reaches daily goal 1 and the first check-in step.
  w.record->isTodayCheck = true;
  w.record->checkInDays = 1;
  // Changing the record does not touch the flags by itself; CheckState works them out again from
  // the record and the claim lists.
  w.tasks->CheckState();
  EXPECT_TRUE(w.tasks->hasTaskCanReceive);
  EXPECT_TRUE(w.tasks->hasAchieveCanReceive);
  // While the panel is open the rows follow too.
  w.tasks->InitTaskUI();
  // One skip meets the target of goal 4, and CheckState must refresh the rows of the open panel as
  // well as the flags.
  w.record->todaySkipLevelNum = 1;
  w.tasks->CheckState();
  EXPECT_TRUE(w.Shown(TaskWorld::TaskPath(4, "getBtn")));
}

}  // namespace
