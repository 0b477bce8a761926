// The account restriction: the click rate of today's rewarded videos and runs of paid videos
// from one ad unit warn, block rewarded videos for 30 minutes or 12 hours on the server clock, or
// restrict the account for good; a blocked player's request for a video shows the time left.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "EcpmWorld.h"

namespace {

using ecpm_world::BookWorld;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr const char* kNoBlock = "2021/12/14 00:00:00";
constexpr const char* kRestrictedTip = "由于异常操作，该账户已被限制";

enum class Outcome { kNothing, kWarning, kShortBlock, kLongBlock, kForGood };

// What the restriction did: the warning hint, a block of its length, or the permanent tip.
void ExpectOutcome(BookWorld& w, Outcome outcome, const std::string& blockedBefore) {
  EXPECT_EQ(w.Hint(), outcome == Outcome::kWarning ? "操作异常!" : "");
  const std::string expectedBlock =
      outcome == Outcome::kShortBlock  ? BookWorld::BlockedFor(minutes(30))
      : outcome == Outcome::kLongBlock ? BookWorld::BlockedFor(hours(12))
                                       : blockedBefore;
  EXPECT_EQ(w.record->blockExpirationTime, expectedBlock);
  EXPECT_EQ(w.record->isBlackListUser, outcome == Outcome::kForGood);
  EXPECT_EQ(w.Tip(), outcome == Outcome::kForGood ? kRestrictedTip : "");
}

TEST(AccountRestriction, TheClickRateOfTodaysVideosWarnsBlocksOrRestricts) {
  struct Case {
    const char* name;
    int32_t clicksBefore, clicksNow;
    const char* minClicks;
    bool checkOn;
    const char* ecpm;  // of this video; the nineteen before it averaged the same
    Outcome outcome;
    const char* event;  // "" none
  };
  const Case cases[] = {
      {"15 % is below the first rate", 2, 1, "1", true, "10", Outcome::kNothing, ""},
      {"25 %", 4, 1, "1", true, "10", Outcome::kWarning, "C20"},
      {"10 clicks in 20 videos", 9, 1, "1", true, "10", Outcome::kShortBlock, "C40"},
      {"65 %", 8, 5, "1", true, "10", Outcome::kLongBlock, "C60"},
      {"80 %", 15, 1, "1", true, "10", Outcome::kForGood, "C80"},
      {"fewer clicks today than the band checks", 9, 1, "11", true, "10", Outcome::kNothing, ""},
      {"the check is off", 9, 1, "1", false, "10", Outcome::kNothing, ""},
      {"an average on the last band bound", 9, 1, "1", true, "9999", Outcome::kNothing, ""},
      {"no click on this video", 10, 0, "1", true, "10", Outcome::kNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWorld w;
    w.config->shouldCheckClick = c.checkOn;
    w.config->ecpmAboutClick_throughRate = "0,30,9999";
    w.config->checkClickNum = std::string(c.minClicks) + ",1";
    w.xml->click_throughRate = {"20,40,60,80", "1,2,3,4"};
    w.xml->clickThinkEvents = {"C20,C40,C60,C80", "D1,D2,D3,D4"};
    UserDataStorage& r = *w.record;
    // The reward step has counted this video already: the twentieth today.
    r.todayWatchVideo = 20;
    r.todayTotalEcpm = 19 * std::stod(c.ecpm);
    r.todayRewardClickNum = c.clicksBefore;
    r.userRewardClickNum = 100 + c.clicksBefore;
    w.vemora->rewardEcpm = c.ecpm;
    w.vemora->rewardClickNum = c.clicksNow;
    w.vemora->adType = AdType::Task;
    w.ClearRecords();
    w.vemora->ClickRewardCallBack();

    EXPECT_DOUBLE_EQ(r.todayTotalEcpm, 20 * std::stod(c.ecpm));
    EXPECT_EQ(r.todayRewardClickNum, c.clicksBefore + c.clicksNow);
    EXPECT_EQ(r.userRewardClickNum, 100 + c.clicksBefore + c.clicksNow);
    // The catalogue's "reward_click" with the position (the ReYun mirrors below have none).
    std::vector<ecpm_world::Json> withPosition;
    for (const auto& props : w.Calls("reward_click"))
      if (props.is_object()) withPosition.push_back(props);
    EXPECT_EQ(withPosition.size(), c.clicksNow > 0 ? 1u : 0u);
    if (c.clicksNow > 0)
      EXPECT_EQ(withPosition[0], (ecpm_world::Json{{"position", "daily_task_packet"}}));
    // One ReYun event per click, with its analytics event.
    const auto reyun = w.JavaCalls("setTrackingEvent");
    EXPECT_EQ(
        std::count_if(reyun.begin(), reyun.end(),
                      [](const auto& call) { return call.args.at(0).AsString() == "event_6"; }),
        c.clicksNow);
    ExpectOutcome(w, c.outcome, kNoBlock);
    for (const char* e : {"C20", "C40", "C60", "C80", "D1", "D2", "D3", "D4"})
      EXPECT_EQ(w.EventCount(e), std::string(c.event) == e ? 1u : 0u) << e;
  }
}

TEST(AccountRestriction, RunsOfPaidVideosFromOneAdUnitBlockAndRestrict) {
  struct Step {
    const char* unit;
    const char* ecpm;
    int32_t run;  // adInstanceIDEqualsTimes after it
    Outcome outcome;
    const char* event;
  };
  struct Case {
    const char* name;
    bool checkOn;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the 3rd, 5th and 8th in a row",
       true,
       {{"unit_a", "20", 1, Outcome::kNothing, ""},
        {"unit_a", "20", 2, Outcome::kNothing, ""},
        {"unit_a", "20", 3, Outcome::kShortBlock, "R30m"},
        {"unit_a", "20", 4, Outcome::kNothing, ""},
        {"unit_a", "20", 5, Outcome::kLongBlock, "R12h"},
        {"unit_a", "20", 6, Outcome::kNothing, ""},
        {"unit_a", "20", 7, Outcome::kNothing, ""},
        {"unit_a", "20", 8, Outcome::kForGood, "Rban"}}},
      {"low eCPMs leave the run, another unit starts one, the last bound restricts nothing",
       true,
       {{"unit_a", "20", 1, Outcome::kNothing, ""},
        {"unit_a", "9.99", 1, Outcome::kNothing, ""},
        {"unit_b", "20", 1, Outcome::kNothing, ""},
        // Counts 2 and 3 of the upper band, but on (or capped at) its last bound.
        {"unit_b", "9999", 2, Outcome::kNothing, ""},
        {"unit_b", "12000", 3, Outcome::kNothing, ""},
        {"unit_b", "95", 4, Outcome::kForGood, "S4"},
        {"unit_c", "95", 1, Outcome::kNothing, ""},
        {"unit_c", "95", 2, Outcome::kShortBlock, "S2"}}},
      {"the check is off",
       false,
       {{"unit_a", "20", 1, Outcome::kNothing, ""},
        {"unit_a", "20", 2, Outcome::kNothing, ""},
        {"unit_a", "20", 3, Outcome::kNothing, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWorld w;
    w.config->shouldCheckEcpm = c.checkOn;
    w.config->riskAboutEcpm = "10,90,9999";
    w.xml->continuousNum = {"3,5,8", "2,3,4"};
    w.xml->ecpmThinkEvents = {"R30m,R12h,Rban", "S2,S3,S4"};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(i + 1);
      const std::string before = w.record->blockExpirationTime;
      w.ClearRecords();
      if (TipsUI::inst) TipsUI::inst->contentText.clear();
      // The last impression of any format is the one looked at.
      w.ads->ImpressionCallback(BookWorld::Impression("reward", s.ecpm, s.unit));
      w.vemora->CheckUserEcpmRisk();
      EXPECT_EQ(w.record->adInstanceIDEqualsTimes, s.run);
      EXPECT_EQ(w.record->preAdInstanceID, s.unit);
      ExpectOutcome(w, s.outcome, before);
      for (const char* e : {"R30m", "R12h", "Rban", "S2", "S3", "S4"})
        EXPECT_EQ(w.EventCount(e), std::string(s.event) == e ? 1u : 0u) << e;
      w.record->isBlackListUser = false;
    }
  }
}

TEST(AccountRestriction, TheRestrictedAccountsTipQuitsTheGame) {
  BookWorld w;
  w.vemora->RestrictAccount();
  EXPECT_TRUE(w.record->isBlackListUser);
  EXPECT_EQ(w.Tip(), kRestrictedTip);
  EXPECT_EQ(w.JavaCallCount("showIntersPage"), 0u) << "the tip comes without an ad";
  EXPECT_FALSE(w.app.QuitRequested());
  TipsUI::inst->OnClickComfirm();
  EXPECT_TRUE(w.app.QuitRequested());
}

TEST(AccountRestriction, ABlockedPlayerSeesTheTimeLeftUntilTheBlockEnds) {
  BookWorld w;
  w.server->Answer("/redPacket/drawAppoint/v2", 6000,
                   {{"coinAmount", 250}, {"coinFreeze", 62}, {"awardFlag", true}});
  w.xml->continuousNum = {"3,4,5", "2,3,4"};
  w.xml->ecpmThinkEvents = {"HEA2,HEA3,HEA4", "HEA3,HEA4,HEA5"};
  // The network serves every video from one ad unit at an eCPM of 10, in the first risk band.
  w.Network().GetScript().instanceIds = {"unit_same"};
  w.record->hasFristShowAdFree = true;
  w.StartAds();
  for (int video = 1; video <= 3; ++video) {
    SCOPED_TRACE(video);
    ASSERT_TRUE(w.StepUntil([&] { return w.ads->IsAvailableRewardVideo(); }));
    ASSERT_TRUE(w.vemora->OnShowRewardVideo("PassLevel"));
    ASSERT_TRUE(w.StepUntil([&] { return w.record->todayWatchVideo == video; }));
  }
  EXPECT_EQ(w.record->adInstanceIDEqualsTimes, 3);
  EXPECT_EQ(w.EventCount("HEA2"), 1u);
  EXPECT_GT(w.vemora->RewardRestrictionLeft(), minutes(29));

  // The next video is ready, but the account may not watch it for half an hour.
  ASSERT_TRUE(w.StepUntil([&] { return w.ads->IsAvailableRewardVideo(); }));
  w.ClearRecords();
  EXPECT_FALSE(w.vemora->OnShowRewardVideo("PassLevel"));
  EXPECT_EQ(w.Hint().rfind("账户限制中，还剩0时29分", 0), 0u) << w.Hint();
  EXPECT_EQ(w.JavaCallCount("showRewardVideo"), 0u);

  // Half an hour later on the game's clock the videos play again.
  w.app.StepSeconds(30 * 60, 0.5f);
  EXPECT_LE(w.vemora->RewardRestrictionLeft(), seconds(0));
  EXPECT_TRUE(w.vemora->OnShowRewardVideo("PassLevel"));
  EXPECT_EQ(w.JavaCallCount("showRewardVideo"), 1u);
}

}  // namespace
