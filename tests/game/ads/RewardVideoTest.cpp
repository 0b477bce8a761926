/*
 * Plays rewarded videos through the ads bridge against a scripted ad network and checks which
 * callbacks come out and in what order. The fixture installs the script and hooks the callbacks
 * before a test starts the ads, so its log covers all that the hooked callbacks raise from then
 * on. A test then steps the app until an expected entry turns up and reads the log, the impression
 * JSON and the verification ids. The cases are a video watched to its end, one closed early and
 * one asked for with nothing loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/standin/AdsStandin.h"
#include "engine/App.h"
#include "game/ads/AdImpressionData.h"
#include "game/ads/AdsManager.h"
#include "support/Codec.h"
#include "support/World.h"

namespace ads_test {
namespace {

using bridge::standin::AdsStandin;
using ORBSDK::AdsManager;
constexpr float kDt = 1.f / 60;
// Limit of one wait: 3600 steps of 1/60 s make 60 s of game time, far beyond the delays scripted
// below.
constexpr int kFrames = 60 * 60;

// The game's side of a rewarded video: the bridge with a record of what its slots raised.
class RewardWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    AdsStandin::Script script;
    script.initDelaySeconds = 0.1f;
    script.loadDelaySeconds = 0.5f;
    script.rewardSeconds = 2;
    script.closeAfterSeconds = 1;
    // The watched-video test takes its eCPM bounds of 20 and 40 from this row.
    script.ecpmTable = {{20, 40, 1}};
    Standin().SetScript(script);
    auto note = [this](const char* what) { return [this, what] { events.push_back(what); }; };
    ads->onRewardOpen.push_back(note("open"));
    ads->onRewardComplete.push_back(note("complete"));
    ads->onRewardInterrupt.push_back(note("interrupt"));
    ads->onRewardLoaded.push_back(note("loaded"));
    // The payload goes to its own list and a word to the shared log, so its order among the plain
    // callbacks can be checked too.
    ads->onImpressionDataCallback.push_back([this](const std::string& d) {
      impressions.push_back(d);
      events.push_back("impression");
    });
    ads->onRewardSecretKeyCallback.push_back([this](const std::string& id) {
      keys.push_back(id);
      events.push_back("key");
    });
  }
  AdsStandin& Standin() { return world.Network(); }
  void StartAndWaitForVideo() {
    ads->Init();
    ASSERT_TRUE(app->StepUntil([&] { return ads->isInitAdsSucceed; }, kFrames, kDt));
    ASSERT_TRUE(app->StepUntil([&] { return Seen("loaded"); }, kFrames, kDt));
    EXPECT_TRUE(ads->IsAvailableRewardVideo());
    // Forgets the first "loaded", so a later one can only belong to the next video.
    events.clear();
  }
  bool Seen(const std::string& what) const {
    return std::find(events.begin(), events.end(), what) != events.end();
  }

  testing_support::World world{testing_support::WorldOptions().AdBridge()};
  engine::App* app = &world.app;
  AdsManager* ads = world.ads;
  std::vector<std::string> events, impressions, keys;
};

TEST_F(RewardWorld, AWatchedVideoSendsTheVerificationIdOfItsImpression) {
  StartAndWaitForVideo();
  ads->ShowRewardVideo("PassLevel");
  EXPECT_FALSE(ads->IsAvailableRewardVideo());
  ASSERT_TRUE(app->StepUntil([&] { return Seen("complete"); }, kFrames, kDt));
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
            (std::vector<std::string>{"open", "impression", "key", "complete"}));
  EXPECT_FALSE(Seen("interrupt"));

  ASSERT_EQ(impressions.size(), 1u);
  ORBSDK::AdImpressionData data;
  ASSERT_TRUE(ORBSDK::AdImpressionData::FromJson(impressions[0], data));
  EXPECT_EQ(data.adtype, "reward");
  EXPECT_EQ(data.scenes, "PassLevel");
  const double ecpm = std::stod(data.ecpm);
  EXPECT_GE(ecpm, 20);
  EXPECT_LE(ecpm, 40);

  ASSERT_EQ(keys.size(), 1u);
  const auto parts = testing_support::Split(keys[0], ':');
  ASSERT_EQ(parts.size(), 6u) << keys[0];
  EXPECT_EQ(parts[0], "rv1");
  // Fields 1 and 2 tie the id to its impression; the eCPM is compared as text, so both must format
  // it alike.
  EXPECT_EQ(parts[1], data.instanceID);
  EXPECT_EQ(parts[2], data.ecpm);
  // No ad network here: the scripted one's id, which no services would accept.
  EXPECT_EQ(parts[5], "unsigned");

  // The next video is fetched at once.
  EXPECT_TRUE(app->StepUntil([&] { return ads->IsAvailableRewardVideo(); }, kFrames, kDt));
}

TEST_F(RewardWorld, AVideoClosedEarlyInterruptsAndPaysNothing) {
  Standin().GetScript().rewardOutcome = AdsStandin::RewardOutcome::Close;
  StartAndWaitForVideo();
  ads->ShowRewardVideo("Task");
  ASSERT_TRUE(app->StepUntil([&] { return Seen("interrupt"); }, kFrames, kDt));
  // Leaves time for a stray completion to show up and for the next load, which takes 0.5 s.
  app->StepSeconds(3, kDt);
  EXPECT_FALSE(Seen("complete"));
  EXPECT_TRUE(keys.empty());
  // The impression belongs to the showing of the video, so an early close does not take it back.
  EXPECT_EQ(impressions.size(), 1u);
  EXPECT_TRUE(Seen("loaded"));
}

TEST_F(RewardWorld, AVideoAskedForWithoutInventoryIsAPlayError) {
  Standin().SetFill(AdsStandin::Format::Reward, false);
  int errors = 0;
  ads->onRewardPlayError.push_back([&] { ++errors; });
  ads->Init();
  ASSERT_TRUE(app->StepUntil([&] { return ads->isInitAdsSucceed; }, kFrames, kDt));
  // Outlasts the 0.5 s load delay, so the load has had its chance before availability is checked.
  app->StepSeconds(1, kDt);
  EXPECT_FALSE(ads->IsAvailableRewardVideo());
  ads->ShowRewardVideo("PassLevel");
  app->Step(kDt);
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(Seen("open"));
}

}  // namespace
}  // namespace ads_test
