// What the ad controller books of every impression and of each paid rewarded video: the counts
// per format with their eCPM events, the lifetime value, the last three eCPMs and the attribution
// code of their average, the eCPM counts, the ad information and the first-eCPM uploads, as they
// reach the player record, the analytics bridge and a scripted game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EcpmWorld.h"
#include "game/util/Decimal.h"

namespace {

using ecpm_world::BookWorld;
using Json = nlohmann::json;
using testing_support::World;
using testing_support::WorldOptions;

TEST(EcpmBookkeeping, EachFormatCountsItsImpressionsAndReportsTheirEcpm) {
  struct Case {
    const char* adtype;
    int32_t UserDataStorage::*counter;
    const char* type;  // nullptr: counted nowhere, reported never
  };
  const Case cases[] = {
      {"inter", &UserDataStorage::intersEcpmUploadTimes, "int"},
      {"banner", &UserDataStorage::bannerEcpmUploadTimes, "banner"},
      {"native", &UserDataStorage::nativeEcpmUploadTimes, "native"},
      {"splash", &UserDataStorage::splashEcpmUploadTimes, "launch"},
      {"interspage", &UserDataStorage::intersPageEcpmUploadTimes, "inters_page"},
      // A rewarded impression is booked when its reward is paid.
      {"reward", &UserDataStorage::rewardEcpmUploadTimes, nullptr},
      {"video", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adtype);
    BookWorld w;
    w.ClearRecords();
    w.ads->ImpressionCallback(BookWorld::Impression(c.adtype, "12.5"));
    w.ads->ImpressionCallback(BookWorld::Impression(c.adtype, ""));
    if (c.counter) EXPECT_EQ(w.record->*c.counter, c.type ? 2 : 0);
    if (c.type) {
      EXPECT_EQ(w.Calls("Ecpm_show"), (std::vector<Json>{{{"type", c.type}, {"value", 12.5}}}));
      EXPECT_EQ(w.Calls("Ecpm_null"), (std::vector<Json>{{{"type", c.type}}}));
    } else {
      EXPECT_TRUE(w.Calls("Ecpm_show").empty());
      EXPECT_TRUE(w.Calls("Ecpm_null").empty());
    }
    EXPECT_EQ(w.vemora->impressionData, BookWorld::Impression(c.adtype, ""));
  }
}

TEST(EcpmBookkeeping, APaidVideoBooksItsImpression) {
  BookWorld w;
  w.record->userRewardClickNum = 4;
  w.ClearRecords();
  w.vemora->RewardImpressionDataCallback(BookWorld::Impression("reward", "12.5", "unit_r"));
  EXPECT_EQ(w.record->rewardEcpmUploadTimes, 1);
  EXPECT_EQ(w.Calls("Ecpm_show"), (std::vector<Json>{{{"type", "reward"}, {"value", 12.5}}}));
  EXPECT_EQ(w.vemora->rewardEcpm, "12.5");
  EXPECT_EQ(w.record->userLtvValue.ToString(), "0.08125");
  EXPECT_EQ(w.record->userEcpmLastThree, "12.5");
  EXPECT_EQ(w.record->userIPURewardNum, 1);
  EXPECT_EQ(w.record->ecpmMore10, 1);
  EXPECT_EQ(w.record->ecpmMore15, 0);
  EXPECT_EQ(w.Sent("/event/record/save"),
            (std::vector<std::map<std::string, std::string>>{{{"eventType", "incentiveAdvertising"},
                                                              {"adSlotId", "unit_r"},
                                                              {"ecpm", "12.5"},
                                                              {"incentiveAdvertisingData", "4"}}}));
  // What the server keeps of it.
  const Json saved = Json::parse(
      w.server->Requests("/user/content/update").back().params.at("content1"))["userSave"];
  EXPECT_EQ(saved["rewardEcpmUploadTimes"], 1);
  EXPECT_EQ(saved["userLtvValue"].dump(), "0.08125");

  // One without an eCPM is counted and reported, stores a "0" and adds nothing to the value.
  w.ClearRecords();
  w.vemora->RewardImpressionDataCallback(BookWorld::Impression("reward", ""));
  EXPECT_EQ(w.record->rewardEcpmUploadTimes, 2);
  EXPECT_EQ(w.Calls("Ecpm_null"), (std::vector<Json>{{{"type", "reward"}}}));
  EXPECT_EQ(w.record->userLtvValue.ToString(), "0.08125");
  EXPECT_EQ(w.record->userEcpmLastThree, "12.5_0");
  EXPECT_EQ(w.record->ecpmValue, "12.5_0");

  // The last impression may be a later banner's: it books nothing of a paid video.
  w.vemora->RewardImpressionDataCallback(BookWorld::Impression("banner", "30"));
  EXPECT_EQ(w.record->rewardEcpmUploadTimes, 2);
  EXPECT_EQ(w.record->userEcpmLastThree, "12.5_0");
  EXPECT_EQ(w.record->ecpmValue, "12.5_0");
}

TEST(EcpmBookkeeping, TheLastThreeEcpmsAndTheirAverage) {
  struct Case {
    const char* before;
    const char* ecpm;
    const char* after;
    double average;
  };
  const Case cases[] = {
      {"", "8", "8", 8},
      {"", "", "0", 0},
      {"12.5", "8", "12.5_8", 10.25},
      {"12.5_0", "30", "12.5_0_30", 21.25},
      {"12.5_0_30", "8", "0_30_8", 19},
      {"0_30_8", "", "30_8_0", 19},
      {"0_0_0", "", "0_0_0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.ecpm);
    BookWorld w;
    w.record->userEcpmLastThree = c.before;
    w.vemora->SaveUserEcpmLastThree(c.ecpm);
    EXPECT_EQ(w.record->userEcpmLastThree, c.after);
    EXPECT_DOUBLE_EQ(w.vemora->GetEcpmLastThreeAverage(), c.average);
    EXPECT_EQ(w.record->userIPURewardNum, 1);
  }
  BookWorld w;
  EXPECT_EQ(w.vemora->GetEcpmLastThreeAverage(), -1000) << "none yet";
}

TEST(EcpmBookkeeping, TheAttributionCodeOfTheAverageGoesToTheServerAndTheDevice) {
  struct Case {
    const char* lastThree;
    const char* channel;  // the attribution's network
    const char* code;     // "": none sent
  };
  const Case cases[] = {
      {"4.9", "", "a"},     {"5", "", "b"},
      {"19.99", "", "c"},   {"20", "", "" /* the last boundary itself */},
      {"25", "", "d"},      {"6", "Organic", "a" /* compared as 4 */},
      {"6", "huawei", "b"}, {"0_0", "", "a" /* average 0 */},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lastThree) + " " + c.channel);
    BookWorld w;
    w.xml->ecpmConmparedValues = {5, 10, 20};
    w.xml->attributionCodes = {"a", "b", "c", "d"};
    w.xml->freeChannel = {"Organic", "抖音"};
    w.config->organicUsersEcpmImpairment = 2;
    w.legacy->userNetworkChannel = c.channel;
    w.record->userEcpmLastThree = c.lastThree;
    w.ClearRecords();
    w.vemora->UploadAttributionToServer();
    const auto sent = w.Sent("/user/saveAttrCode");
    const auto channels = w.JavaCalls("setChannel");
    if (*c.code) {
      EXPECT_EQ(sent, (std::vector<std::map<std::string, std::string>>{{{"attrCode", c.code}}}));
      ASSERT_EQ(channels.size(), 1u);
      EXPECT_EQ(channels[0].args.at(0).AsString(), c.code);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(channels.empty());
    }
  }
  // Nothing before the first eCPM.
  BookWorld w;
  w.xml->ecpmConmparedValues = {5};
  w.xml->attributionCodes = {"a", "b"};
  w.vemora->UploadAttributionToServer();
  EXPECT_TRUE(w.Sent("/user/saveAttrCode").empty());
}

TEST(EcpmBookkeeping, TheFirstFiveEcpmsAreUploadedOnce) {
  using Query = std::map<std::string, std::string>;
  struct Case {
    std::vector<const char*> ecpms;
    std::vector<Query> uploads;
    const char* kept;
  };
  const Case cases[] = {
      {{"10", "20", "30", "40", "50", "60"},
       {{{"userFirstecpm", "10"}},
        {{"userFirstecpm", "15"}},
        {{"userFirstecpm", "20"}},
        {{"ecpm", "30"}}},
       "10_20_30_40"},
      // A "0" for a missing eCPM counts as an impression but not in the average.
      {{"", "10", "", "20", "30"},
       {{{"userFirstecpm", "0"}},
        {{"userFirstecpm", "10"}},
        {{"userFirstecpm", "10"}},
        {{"ecpm", "20"}}},
       "0_10_0_20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    BookWorld w;
    for (const char* ecpm : c.ecpms)
      w.vemora->RewardImpressionDataCallback(BookWorld::Impression("reward", ecpm));
    // The requests run side by side: the server may see them in any order.
    std::vector<Query> sent = w.Sent("/user/saveEcpm"), want = c.uploads;
    std::sort(sent.begin(), sent.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sent, want);
    EXPECT_EQ(w.record->ecpmValue, c.kept);
    EXPECT_TRUE(w.record->hasUploadEcpmvalue);
  }
}

TEST(EcpmBookkeeping, EcpmCountsFromFiveUp) {
  struct Case {
    const char* ecpm;
    std::vector<int32_t> counts;  // ecpmMore5, 6, 10, 15, 20, 30
  };
  const Case cases[] = {
      {"", {0, 0, 0, 0, 0, 0}},      {"0", {0, 0, 0, 0, 0, 0}},    {"4.99", {0, 0, 0, 0, 0, 0}},
      {"5", {1, 0, 0, 0, 0, 0}},     {"9.99", {1, 1, 0, 0, 0, 0}}, {"15", {1, 1, 1, 1, 0, 0}},
      {"29.99", {1, 1, 1, 1, 1, 0}}, {"412", {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ecpm);
    BookWorld w;
    w.vemora->SetEcpmMoreTimes(c.ecpm);
    const UserDataStorage& r = *w.record;
    EXPECT_EQ((std::vector<int32_t>{r.ecpmMore5, r.ecpmMore6, r.ecpmMore10, r.ecpmMore15,
                                    r.ecpmMore20, r.ecpmMore30}),
              c.counts);
  }
}

TEST(EcpmBookkeeping, TheLifetimeValueAfterTenThousandVideosIsTheExactDecimalSum) {
  // No network manager: the record saves nothing, so ten thousand videos go quickly.
  World w(WorldOptions().Services(testing_support::kUserDataStorage).Ads());
  w.app.Step(World::kDt);
  const char* ecpms[] = {"12.34", "7.5", "0.01", "99.999", "33.3333", "1.1", "250.75"};
  // The same sum in whole units of 0.0001 eCPM: each adds units × 65 / 10^8 yuan.
  long long units = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string ecpm = ecpms[i % 7];
    w.vemora->RewardImpressionDataCallback(BookWorld::Impression("reward", ecpm));
    const size_t dot = ecpm.find('.');
    std::string digits = ecpm.substr(0, dot) + ecpm.substr(dot + 1);
    digits.append(4 - (ecpm.size() - dot - 1), '0');
    units += std::stoll(digits) * 65;
  }
  std::string expected = std::to_string(units / 100000000) + "." + [&] {
    std::string f = std::to_string(units % 100000000);
    f.insert(0, 8 - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    return f;
  }();
  EXPECT_EQ(w.record->userLtvValue.ToString(), expected);
  EXPECT_EQ(w.record->rewardEcpmUploadTimes, 10000);

  // Stored and read back, the document holds the same value.
  const Json doc = Json::parse(w.record->UserContentsText());
  EXPECT_EQ(doc["userSave"]["userLtvValue"].dump(), expected);
  EXPECT_EQ(doc["userSave"]["userLtvValue"].get<Decimal>(), w.record->userLtvValue);
}

}  // namespace
