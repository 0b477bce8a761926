// The ad controller's attribution steps as they reach the bridge and the game server: the
// reports of a paid video, the per-user eCPM rules, key behaviour, activation with the ReYun id
// step, the start of Adjust with the attribution handler, and the second-day retention.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "EcpmWorld.h"
#include "game/ads/AdType.h"
#include "game/player/OnlyOnce.h"
#include "game/util/Decimal.h"

namespace {

using ecpm_world::BookWorld;
using Json = nlohmann::json;
using Names = std::vector<std::string>;

// What reached the bridge since the last look, then forgotten.
struct Sent {
  Names adjust, events, reyun;
};
// Copies the names out first and clears the world's records last, so the next Take sees only what
// was sent in between.
Sent Take(BookWorld& w) {
  Sent sent{w.AdjustEvents(), w.EventNames(), {}};
  for (const auto& call : w.JavaCalls("setTrackingEvent"))
    sent.reyun.push_back(call.args.at(0).AsString());
  w.ClearRecords();
  return sent;
}

size_t Count(const Names& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// Each video adds eCPM × 6.5 / 1000 to the lifetime value, here 0.06695. The first lifts it from
// 0.08305 to exactly 0.15, which passes the 0.1 step and meets ltvXX; the second lifts it to
// 0.21695, which passes 0.2 and stays under ltvYY. Thresholds must be compared as the decimals
// they are written as: 10.3 widened from a float lies slightly above 10.3, and the video would
// miss ecpmXX.
TEST(Attribution, APaidVideoReportsItsEcpmItsLifetimeValueAndItsCount) {
  BookWorld w;
  // Thresholds whose single-precision values lie above the decimals they are written as.
  w.config->ltvXX = 0.15f;
  w.config->ltvYY = 0.5f;
  w.config->ecpmXX = 10.3f;
  w.config->ecpmYY = 10.31f;
  // Starting at 10 makes the two videos the 11th and the 12th, so reward12_adjust belongs to the
  // second alone.
  w.record->totalWatchVideo = 10;
  w.record->userLtvValue = *Decimal::Parse("0.08305");  // + 10.3 × 6.5 / 1000 = 0.15
  // At 10.3 the video earns an event for each whole eCPM from 5 to 10. Their order matters, since
  // whole vectors are compared below.
  const Names band = {"ecpm_5", "ecpm_6", "ecpm_7", "ecpm_8", "ecpm_9", "ecpm_10"};
  struct Video {
    Names adjust;
  };
  auto with = [](Names head, const Names& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Video videos[] = {
      // The 11th: no count event.
      {with(with({"ltv_0.1", "ltvXX_adjust"}, band), {"ecpmXX_adjust"})},
      // The 12th; the lifetime threshold was sent already.
      {with(with({"ltv_0.2"}, band), {"ecpmXX_adjust", "reward12_adjust"})},
  };
  w.ClearRecords();
  for (const Video& v : videos) {
    w.vemora->adType = AdType::PassLevel;
    w.vemora->rewardEcpm = "10.3";
    w.vemora->impressionData = BookWorld::Impression("reward", "10.3");
    w.vemora->rewardFinish();
    const Sent sent = Take(w);
    EXPECT_EQ(sent.adjust, v.adjust);
    EXPECT_EQ(Count(sent.events, "Ecpm>=10_adjust"), 1u);
  }
  EXPECT_EQ(w.record->userCurLogLtv, *Decimal::Parse("0.2"));
  EXPECT_EQ(w.record->userCurLogLtv2, *Decimal::Parse("0.2"));
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::ltvXX));
  EXPECT_FALSE(OnlyOnce::get(OnlyOnceKey::ltvYY));
}

// The eCPMs run 12, 5, 15, 20. By the third, two of them reach 10, which meets the count of 2 in
// IpuEcpmTimes and in rewardEcpm_AB1. The three sum to 32, an average of about 10.67: over the 10
// of IpuM_EcpmN_TimesL but under the 11 of IpuA_EcpmB_Times, which reports nothing in any step.
TEST(Attribution, ThePerUserEcpmRulesReportWhenTheyHold) {
  BookWorld w;
  w.config->IpuEcpmTimes = "3,10,2";
  w.config->IpuM_EcpmN_TimesL = "3,10,99";  // the third value is not read
  w.config->IpuA_EcpmB_Times = "3,11";
  w.config->rewardEcpm_AB1 = "2,10";
  w.config->rewardEcpm_AB2 = "2";    // too few values: nothing
  w.config->rewardEcpm_AB3 = "x,1";  // no count: nothing
  for (std::string configJson::*rule :
       {&configJson::rewardEcpm_AB4, &configJson::rewardEcpm_AB5, &configJson::rewardEcpm_AB6,
        &configJson::rewardEcpm_AB7, &configJson::rewardEcpm_AB8, &configJson::rewardEcpm_AB9})
    w.config->*rule = "";
  // An eCPM of exactly 12 meets this rule, so the bound is inclusive. The later 15 and 20 do not
  // send it again, as the rule is marked as done.
  w.config->rewardEcpm_AB10 = "1,12";
  struct Step {
    const char* ecpm;
    Names adjust, events, reyun;
  };
  const Step steps[] = {
      {"12", {"rewardEcpm_AB10"}, {}, {}},  // rule 10 sends its token only
      {"5", {}, {}, {}},
      {"15",
       {"IPUX&ecpm>=Y_adjust", "IPUM&ecpm>=N_adjust", "rewardEcpm_AB1"},
       {"IPUX&ecpm>=Y_adjust", "IPUM&ecpm>=N_adjust", "rewardA1&ecpm≥B1"},
       {"event_12"}},
      {"20", {}, {}, {}},  // past the third impression nothing changes
  };
  w.ClearRecords();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ecpm);
    w.vemora->SaveUserEcpmLastThree(s.ecpm);
    const Sent sent = Take(w);
    EXPECT_EQ(sent.adjust, s.adjust);
    EXPECT_EQ(sent.events, s.events);
    EXPECT_EQ(sent.reyun, s.reyun);
  }
  // Still 2 and 32 after the fourth eCPM: counting the 20 would have made them 3 and 52.
  EXPECT_EQ(w.record->ecpmMoreConfig, 2);
  EXPECT_DOUBLE_EQ(w.record->ipuEcpmMN, 32);
  EXPECT_EQ(w.record->rewardEcpm_AB1, 2);
  EXPECT_EQ(w.record->rewardEcpm_AB2, 0);
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::rewardEcpm_AB1));
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::rewardEcpm_AB10));
  EXPECT_FALSE(OnlyOnce::get(OnlyOnceKey::rewardEcpm_AB2));
  // The counters were saved with the player's contents.
  const auto saves = w.Sent("/user/content/update");
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(Json::parse(saves.back().at("content1"))["userSave"]["ecpmMoreConfig"], 2);
}

// In the first case the bands are 0–5, 5–10 and 10–20, needing 2, 1 and 3 videos. The 12 gives
// band 2 its first. The next 5 counts in bands 0 and 1, which completes band 1, so K2 is sent with
// the counts at 1,1,1. The last 5 changes nothing; counted, it would give 2,2,1.
TEST(Attribution, KeyBehaviourIsReportedForTheFirstBandToHaveItsVideos) {
  struct Case {
    const char* name;
    // One number per band is required. With two numbers for three bands nothing is counted, even
    // in a band that has its own.
    const char* needs;
    int32_t watched;
    std::vector<double> ecpms;
    const char* counts;  // userKeyBehavoirNums afterwards
    Names events;        // the key-behaviour events
  };
  const Case cases[] = {
      // 5 lies on the bound between bands 0 and 1 and counts in both; band 1 needs one video.
      {"a shared bound", "2,1,3", 1, {12, 5, 5}, "1,1,1", {"rewardA10&ecpm≥B10", "K2"}},
      {"beyond the first videos", "2,1,3", 6, {5}, "", {}},
      {"a band without its count", "2,1", 1, {5, 5}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWorld w;
    w.config->keyBehavoirEcpmvalues = "0,5,10,20";
    w.config->keyBehavoirNeedTimes = c.needs;
    w.config->keyBehavoirThinkEvents = "K1,K2,K3";
    w.config->keyBehavoirRewardNum = 5;
    w.record->totalWatchVideo = c.watched;
    w.ClearRecords();
    for (double ecpm : c.ecpms) w.vemora->LogReyunKeyBehavoir(ecpm);
    const Sent sent = Take(w);
    EXPECT_EQ(w.record->userKeyBehavoirNums, c.counts);
    EXPECT_EQ(sent.events, c.events);
    EXPECT_EQ(sent.reyun, c.events.empty() ? Names{} : Names{"event_12"});
    EXPECT_EQ(w.record->userKeyBehavoirCompleted, !c.events.empty());
  }
}

// The first eCPM picks the band, and the band gives the number of videos to watch. With 2, band
// 0–5 asks for 3, so videos 1 and 2 start nothing and video 3 does. With 7, band 5–10 asks for 1.
// An eCPM on a bound, or in a band with no number, starts the SDKs at once, with no event and a
// need of -1.
TEST(Attribution, ActivationStartsTheSdksOnceThePlayerHasWatchedWhatTheFirstEcpmAsks) {
  struct Case {
    const char* name;
    const char* needs;
    std::vector<const char*> ecpms;  // the paid videos in turn
    size_t startsAt;                 // the video that starts the SDKs
    const char* event;               // the activation event, or none
    int32_t need;                    // activationNeedTimes afterwards
  };
  const Case cases[] = {
      {"a second-band eCPM", "3,1", {"7"}, 1, "AC_mid", 1},
      {"a first-band eCPM", "3,1", {"2", "2", "2"}, 3, "AC_low", 3},
      {"an eCPM on a bound", "3,1", {"5"}, 1, nullptr, -1},
      {"a band without its count", "3", {"7"}, 1, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWorld w;
    w.config->activationEcpm = "0,5,10";
    w.config->activationNeedTimes = c.needs;
    w.config->activationThinkEvents = "AC_low,AC_mid";
    w.ClearRecords();
    for (size_t i = 0; i < c.ecpms.size(); ++i) {
      w.record->totalWatchVideo = static_cast<int32_t>(i + 1);
      w.vemora->rewardEcpm = c.ecpms[i];
      w.vemora->InitAdjustByEcpmAndRewardTimes();
      EXPECT_EQ(w.JavaCallCount("initReyun"), i + 1 >= c.startsAt ? 1u : 0u) << i;
    }
    EXPECT_TRUE(w.vemora->inited);
    EXPECT_EQ(w.record->activationNeedTimes, c.need);
    const Names events = w.EventNames();
    EXPECT_EQ(Count(events, "AC_low") + Count(events, "AC_mid"), c.event ? 1u : 0u);
    if (c.event) EXPECT_EQ(Count(events, c.event), 1u);
  }
}

// Time runs from InitThird and stops just beside the points of interest: 6.9 s is before the first
// request, 7.1 s after it, 9.6 s has the id ready but not yet asked for again, 10.6 s is after the
// request that gets it, and 13.6 s shows that asking has stopped.
TEST(Attribution, TheIdStepAsksReyunOnceASecondThenKeepsAndUploadsTheId) {
  struct Case {
    const char* name;
    bool splashShown;
    const char* storedId;  // userUniqueID before
  };
  const Case cases[] = {
      {"a new player after a splash", true, ""},
      {"an id already kept, no splash", false, "kept-id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWorld w;
    w.app.OverrideSetting("reyunStandin", {{"idDelay", 9.5}});
    w.vemora->hasShowSplash = c.splashShown;
    w.record->userUniqueID = c.storedId;
    w.ClearRecords();
    w.vemora->InitThird();
    const auto init = w.JavaCalls("initReyun");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args.at(1).AsString(), w.app.SettingString("reyunAppKey"));
    EXPECT_EQ(init[0].args.at(2).AsString(), "official");
    w.app.StepSeconds(6.9f);
    EXPECT_EQ(w.JavaCallCount("getRenYunId"), 0u);
    w.app.StepSeconds(0.2f);
    EXPECT_EQ(w.EventCount("launch"), c.splashShown ? 1u : 0u);
    // Asked at 7, 8, 9 and 10 s; ReYun has the id from 9.5 s on.
    w.app.StepSeconds(2.5f);
    EXPECT_EQ(w.JavaCallCount("getRenYunId"), 3u);
    w.app.StepSeconds(1);
    EXPECT_EQ(w.JavaCallCount("getRenYunId"), 4u);
    w.app.StepSeconds(3);
    EXPECT_EQ(w.JavaCallCount("getRenYunId"), 4u);
    const auto uploads = w.Sent("/user/saveAttrCode");
    ASSERT_EQ(uploads.size(), 1u);
    // The 32 characters tell ReYun's id from the shorter one kept in the record: the upload
    // carries the fetched id even when the record holds another.
    const std::string id = uploads[0].at("adid");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(uploads[0].at("attributionType"), "reyun");
    if (*c.storedId) {
      EXPECT_EQ(w.record->userUniqueID, c.storedId);
      EXPECT_EQ(w.legacy->adID.get(), "");
    } else {
      EXPECT_EQ(w.record->userUniqueID, id);
      EXPECT_EQ(w.legacy->adID.get(), id);
    }
  }
}

TEST(Attribution, AdjustStartsWithTheChannelsTrackerAndHandsTheAttributionOn) {
  struct Case {
    const char* channel;
    bool tracked;  // the channel has a tracker code
  };
  const Case cases[] = {{"douyin", true}, {"official", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    BookWorld w;
    w.app.OverrideSetting("channelName", c.channel);
    const Json& settings = w.app.Settings();
    // On a const json, operator[] cannot add a missing key and must not be given one, so a channel
    // marked as tracked needs its tracker in the settings.
    const std::string tracker =
        c.tracked ? settings["adjust"]["channelTrackers"][c.channel].get<std::string>() : "";
    const Json& standin = settings["adjustStandin"];
    const Json expected = c.tracked ? standin["trackers"][tracker] : standin["organic"];
    w.ClearRecords();
    w.vemora->initAdjust("test");
    w.vemora->initAdjust("again");  // once a run

    // Keeps the calls of these two classes in order. The device ids are read before start, and the
    // single start in the list shows that the second initAdjust did nothing.
    Names adjustCalls;
    for (const auto& call : bridge::java::JavaEnv::Get().Calls())
      if (call.className == "com.adjust.sdk.Adjust" ||
          call.className == "com.vemora.analytics.AdjustAdImpressionData")
        adjustCalls.push_back(call.method);
    EXPECT_EQ(adjustCalls,
              (Names{"readOaid", "readImei", "start", "updateAdImpressionData", "getAdid"}));
    const auto start = w.JavaCalls("start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].args.at(0).AsString(), settings["adjust"]["appToken"]);
    EXPECT_EQ(start[0].args.at(1).AsString(), "production");
    EXPECT_EQ(start[0].args.at(2).AsString(), "suppress");
    EXPECT_EQ(start[0].args.at(4).AsLong(),
              std::stoll(settings["adjust"]["secretParts"][0].get<std::string>()));
    EXPECT_EQ(start[0].args.at(8).AsString(), tracker);

    // The stand-in reports the install's attribution a while later.
    ASSERT_TRUE(w.StepUntil([&] { return w.JavaCallCount("setAdjustNetwork") > 0; }));
    const std::string adid = w.JavaCalls("setAdjustNetwork")[0].args.at(0).AsString();
    EXPECT_EQ(adid.size(), 32u);
    EXPECT_EQ(w.legacy->userNetworkChannel.get(), expected["network"]);
    EXPECT_EQ(w.legacy->adID.get(), adid);
    const auto once = w.JavaCalls("setThinkingDataUserOnce");
    ASSERT_EQ(once.size(), c.tracked ? 2u : 1u);
    const Json first = Json::parse(once[0].args.at(0).AsString());
    EXPECT_EQ(first,
              (Json{{"adid", adid},
                    {"network", expected["network"]},
                    {"adgroup", expected.value("adgroup", "")},
                    {"campaign", expected.value("campaign", "")},
                    {"creative", expected.value("creative", "")},
                    {"clickLabel", expected.value("clickLabel", "")},
                    {"trackerName", expected["trackerName"]},
                    {"trackerToken", c.tracked ? Json(tracker) : expected["trackerToken"]}}));
    EXPECT_EQ(w.Reported("adjust_network"), (std::vector<Json>{expected["network"]}));
    EXPECT_EQ(w.Reported("adjust_canpaign"), (std::vector<Json>{expected.value("campaign", "")}));
    // USER_SOURCE names the channel's tracker when there is one and the attribution's tracker name
    // otherwise; only in the second case is a campaign reported with it.
    if (c.tracked) {
      EXPECT_EQ(Json::parse(once[1].args.at(0).AsString()), (Json{{"USER_ONCE_SOURCE", tracker}}));
      EXPECT_EQ(w.Reported("USER_SOURCE"), (std::vector<Json>{tracker}));
      EXPECT_TRUE(w.Reported("USER_CAMPAIGN").empty());
    } else {
      EXPECT_EQ(w.Reported("USER_SOURCE"), (std::vector<Json>{expected["trackerName"]}));
      EXPECT_EQ(w.Reported("USER_CAMPAIGN"), (std::vector<Json>{expected.value("campaign", "")}));
    }
  }
}

// logindaycount starts at 1. The first check makes it 2 and reports; the second makes it 3 and
// does not, though lastDay is the same in both rows.
TEST(Attribution, TheSecondLoginDayIsReportedOnce) {
  BookWorld w;
  const int32_t today = static_cast<int32_t>(Fun::TimeCycle(Fun::GetServerDate(), 86400));
  struct Day {
    int32_t lastDay;  // the day of the last start
    bool reported;
  };
  // The second login day, a third one.
  const Day days[] = {{today - 1, true}, {today - 1, false}};
  w.legacy->logindaycount = 1;
  for (const Day& d : days) {
    w.ClearRecords();
    // Set back to yesterday before the second check too, so that it again finds a new day.
    w.legacy->lastDay = d.lastDay;
    w.legacy->checkPassDay();
    EXPECT_EQ(Count(w.AdjustEvents(), "remain_adjust"), d.reported ? 1u : 0u);
    EXPECT_EQ(w.EventCount("remain_adjust"), d.reported ? 1u : 0u);
  }
  EXPECT_EQ(w.legacy->logindaycount.get(), 3);
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::day2Retention));
}

}  // namespace
