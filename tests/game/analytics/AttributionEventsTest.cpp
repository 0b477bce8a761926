// The catalogue's attribution milestones as they reach the bridge: the Adjust events by the names
// the settings keep their tokens under, and their analytics mirrors; the lifetime-value
// milestones against the highest one sent; the thresholds sent once an install.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/analytics/CAnalytics.h"
#include "game/config/configJson.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserDataStorage.h"
#include "game/util/Decimal.h"
#include "support/World.h"

namespace {

using testing_support::World;
using testing_support::WorldOptions;
using Names = std::vector<std::string>;

// The catalogue with the player record, the legacy record (for the once-only flags) and the
// configuration.
struct AttributionWorld : World {
  AttributionWorld()
      : World(WorldOptions().Services(testing_support::kDB | testing_support::kCAnalytics |
                                      testing_support::kXMLRoot |
                                      testing_support::kUserDataStorage)) {
    // Drops what the services sent while starting, so the first Take() returns only what the test
    // caused.
    ClearRecords();
  }
  // What reached the bridge since the last look, then forgotten.
  struct Sent {
    Names adjust, events;
  };
  Sent Take() {
    // Both lists are read before the records are cleared, so each result covers just the time
    // since the previous call.
    Sent sent{AdjustEvents(), EventNames()};
    ClearRecords();
    return sent;
  }
};

// The text has to be a valid decimal, because the parse result is dereferenced directly.
Decimal D(const char* text) {
  return *Decimal::Parse(text);
}

TEST(AttributionEvents, APaidVideosEcpmSendsItsBandAndEveryThresholdItReaches) {
  const Names upTo9 = {"ecpm_5", "ecpm_6", "ecpm_7", "ecpm_8", "ecpm_9"};
  Names upTo10 = upTo9;
  upTo10.push_back("ecpm_10");
  const Names all = {"ecpm_5",  "ecpm_6",  "ecpm_7",   "ecpm_8",   "ecpm_9",   "ecpm_10",
                     "ecpm_20", "ecpm_30", "ecpm_40",  "ecpm_50",  "ecpm_60",  "ecpm_70",
                     "ecpm_80", "ecpm_90", "ecpm_100", "ecpm_200", "ecpm_300", "ecpm_400"};
  struct Case {
    double ecpm;
    Names events, adjust;
  };
  // A call sends at most one analytics event, for the highest band reached: 9.99 gives
  // "Ecpm>=9_adjust" without the lower ones, and both 10 and 450 give "Ecpm>=10_adjust". The
  // Adjust thresholds add up instead, so 9.99 sends ecpm_5 through ecpm_9.
  const Case cases[] = {
      {4.99, {}, {}},
      {5, {"Ecpm>=5_adjust"}, {"ecpm_5"}},
      {9.99, {"Ecpm>=9_adjust"}, upTo9},
      {10, {"Ecpm>=10_adjust"}, upTo10},
      {450, {"Ecpm>=10_adjust"}, all},
  };
  // One world serves all the rows, and ecpm_5 goes out again in each row from 5 up: nothing is
  // remembered from one video to the next.
  AttributionWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ecpm);
    w.analytics->OnLogAdjustRewardEcpm(c.ecpm);
    const auto sent = w.Take();
    EXPECT_EQ(sent.events, c.events);
    EXPECT_EQ(sent.adjust, c.adjust);
  }
}

TEST(AttributionEvents, LifetimeValueSendsTheMilestonesAboveTheHighestSent) {
  AttributionWorld w;
  struct Step {
    const char* value;
    Names adjust;
    const char* highest;
  };
  // The steps build on each other, so their order matters. Each starts from the milestone the
  // previous one recorded: 0.35 after 0.1 sends ltv_0.2 and ltv_0.3 and records 0.3, the milestone
  // and not the value itself. A value that passes no new milestone, such as 0.16, leaves the
  // record alone.
  const Step steps[] = {
      {"0.05", {}, "0"},
      {"0.15", {"ltv_0.1"}, "0.1"},
      {"0.16", {}, "0.1"},
      {"0.35", {"ltv_0.2", "ltv_0.3"}, "0.3"},
      {"9.99",
       {"ltv_0.4", "ltv_0.5", "ltv_0.6", "ltv_0.7", "ltv_0.8", "ltv_0.9", "ltv_1", "ltv_2", "ltv_3",
        "ltv_4", "ltv_5", "ltv_6", "ltv_7", "ltv_8", "ltv_9"},
       "9"},
      // From 10 on one more event, once.
      {"10", {"ltv_10", "ltv_more_than_10"}, "10"},
      {"250",
       {"ltv_20", "ltv_30", "ltv_40", "ltv_50", "ltv_60", "ltv_70", "ltv_80", "ltv_90", "ltv_100",
        "ltv_200"},
       "200"},
      // Past the last milestone nothing more.
      {"400", {}, "200"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    w.analytics->OnLogAdjustLTV(D(s.value));
    const auto sent = w.Take();
    EXPECT_EQ(sent.adjust, s.adjust);
    // This series goes to Adjust alone; the analytics one has its own method, tested next.
    EXPECT_TRUE(sent.events.empty());
    EXPECT_EQ(w.record->userCurLogLtv, D(s.highest));
  }
}

TEST(AttributionEvents, LifetimeValueSendsTheAnalyticsMilestonesUpToTen) {
  AttributionWorld w;
  Names upTo7;
  // The milestones lie 0.1 apart up to 2 and 0.5 apart from there on, so 7.2 reaches 7 but not
  // 7.5.
  for (const char* v : {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1",
                        "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2",
                        "2.5", "3",   "3.5", "4",   "4.5", "5",   "5.5", "6",   "6.5", "7"})
    upTo7.push_back(std::string("ltv") + v + "_adjust");
  w.analytics->OnLogAdjustLtvToThink(D("7.2"));
  auto sent = w.Take();
  EXPECT_EQ(sent.events, upTo7);
  EXPECT_TRUE(sent.adjust.empty());
  // This series keeps its progress in a field of its own, apart from userCurLogLtv, so neither
  // series holds back the milestones of the other.
  EXPECT_EQ(w.record->userCurLogLtv2, D("7"));
  // Only what was not sent yet; and nothing once the last one (10) is sent.
  w.analytics->OnLogAdjustLtvToThink(D("12"));
  EXPECT_EQ(w.Take().events, (Names{"ltv7.5_adjust", "ltv8_adjust", "ltv8.5_adjust", "ltv9_adjust",
                                    "ltv9.5_adjust", "ltv10_adjust"}));
  w.analytics->OnLogAdjustLtvToThink(D("20"));
  EXPECT_TRUE(w.Take().events.empty());
}

TEST(AttributionEvents, NumberedMilestonesGoOutForTheListedCountsOnly) {
  struct Case {
    const char* name;
    void (CAnalytics::*report)(int32_t);
    int32_t n;
    Names events, adjust;
  };
  // A numbered event needs its exact count: the 20th click sends one and the 21st does not. The
  // general events for levels, clicks and withdrawals do not depend on it, while videos have none,
  // so the 11th sends nothing at all. The two channels can differ: a withdrawal's general event
  // goes only to Adjust and its numbered one only to analytics.
  const Case cases[] = {
      {"level 15", &CAnalytics::OnLogAdjustUserLevel, 15, {"level_adjust"}, {"level_adjust"}},
      {"level 20",
       &CAnalytics::OnLogAdjustUserLevel,
       20,
       {"level_20_adjust", "level_adjust"},
       {"level_adjust"}},
      {"the 11th video", &CAnalytics::OnLogAdjustRewardNumReport, 11, {}, {}},
      {"the 12th video",
       &CAnalytics::OnLogAdjustRewardNumReport,
       12,
       {"reward12_adjust"},
       {"reward12_adjust"}},
      {"the 20th click",
       &CAnalytics::OnLogAdjustRewardClick,
       20,
       {"reward_click20_adjust", "reward_click_adjust"},
       {"reward_click_adjust"}},
      {"the 21st click",
       &CAnalytics::OnLogAdjustRewardClick,
       21,
       {"reward_click_adjust"},
       {"reward_click_adjust"}},
      {"the 15th withdrawal",
       &CAnalytics::OnUserWithdrawSucceed,
       15,
       {"withdraw15_adjust"},
       {"withdraw_succeed"}},
      {"the 16th withdrawal", &CAnalytics::OnUserWithdrawSucceed, 16, {}, {"withdraw_succeed"}},
  };
  AttributionWorld w;
  // The level threshold is sent at its own level, once.
  OnlyOnce::set(OnlyOnceKey::levelX);
  // All rows share one world, so Take() has to empty the records after each report or the next row
  // would see them again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (w.analytics->*c.report)(c.n);
    const auto sent = w.Take();
    EXPECT_EQ(sent.events, c.events);
    EXPECT_EQ(sent.adjust, c.adjust);
  }
}

TEST(AttributionEvents, TheLevelAndPlayTimeThresholdsAreSentOnceAnInstall) {
  AttributionWorld w;
  w.config->levelX = 5;
  w.config->timeX = 50;
  struct Step {
    int32_t level;
    float played;
    bool sent;
  };
  // The first row stays just under both thresholds, the second meets them exactly, which is
  // enough, and the third is past both but sends nothing because each has gone out already.
  const Step steps[] = {{4, 49.9f, false}, {5, 50, true}, {6, 80, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.level);
    w.analytics->OnLogAdjustUserLevel(s.level);
    w.analytics->OnLogAdjustUserPlayTime(s.played);
    const auto sent = w.Take();
    const Names once = s.sent ? Names{"LevelX_adjust", "timeX_adjust"} : Names{};
    Names adjustOnce;
    // The plain level event is not limited to once an install, so it is left out before the
    // comparison.
    for (const std::string& name : sent.adjust)
      if (name != "level_adjust") adjustOnce.push_back(name);
    EXPECT_EQ(adjustOnce, once);
  }
  // These stored flags are what keeps the thresholds from being sent a second time.
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::levelX));
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::logTimeX));
}

TEST(AttributionEvents, AnEventWithoutATokenSendsOnlyItsMirror) {
  AttributionWorld w;
  // An empty token, and none at all for the level threshold.
  w.app.OverrideSetting("adjust", {{"eventTokens", {{"level_adjust", ""}}}});
  // The once-only flag is not set beforehand here, unlike in the numbered milestones test, so
  // level 15 also raises the level threshold.
  w.analytics->OnLogAdjustUserLevel(15);
  EXPECT_TRUE(w.JavaCalls("logAdjustEvent").empty());
  EXPECT_EQ(w.EventNames(), (Names{"level_adjust", "LevelX_adjust"}));
}

}  // namespace
