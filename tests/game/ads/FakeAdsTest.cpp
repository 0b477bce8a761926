/*
 * Drives the placeholder ads of FakeAds in a stepped test world and checks which placeholder
 * object is active and which AdsManager callbacks ran. The fixture hooks a recorder onto eight
 * callback lists, so a test reads one log of short names in the order they were raised. Tests move
 * time on by stepping the app in frames of 1/60 second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FakeAds.h"
#include "support/World.h"

namespace ads_test {
namespace {

using ORBSDK::AdsManager;
using ORBSDK::FakeAds;
constexpr float kDt = 1.f / 60;

class FakeAdsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &app->CreateObject("FakeAds")->AddComponent<FakeAds>();
    // The countdown tests depend on this length: the label starts at "3", and 3.5 seconds must be
    // enough to finish.
    fake->rewardVideoTimeLength = 3;
    auto note = [this](const char* what) { return [this, what] { events.push_back(what); }; };
    ads->onBannerImpression.push_back(note("banner"));
    ads->onInterstitialOpen.push_back(note("interOpen"));
    ads->onInterstitialClose.push_back(note("interClose"));
    ads->onInterstitialLoaded.push_back(note("interLoaded"));
    ads->onRewardOpen.push_back(note("rewardOpen"));
    ads->onRewardComplete.push_back(note("complete"));
    ads->onRewardInterrupt.push_back(note("interrupt"));
    ads->onRewardLoaded.push_back(note("rewardLoaded"));
  }

  // Declared before app and ads, whose initialisers read it; members are initialised in
  // declaration order.
  testing_support::World world{testing_support::WorldOptions().AdBridge()};
  engine::App* app = &world.app;
  AdsManager* ads = world.ads;
  FakeAds* fake = nullptr;
  std::vector<std::string> events;
};

TEST_F(FakeAdsWorld, BannersShowOnePlaceholderAndRaiseTheImpression) {
  ASSERT_NE(fake->TopBanner, nullptr);
  EXPECT_FALSE(fake->TopBanner->ActiveSelf());
  fake->ShowBanner(true);
  EXPECT_TRUE(fake->TopBanner->ActiveSelf());
  EXPECT_FALSE(fake->BottomBanner->ActiveSelf());
  fake->ShowBanner(false);
  EXPECT_FALSE(fake->TopBanner->ActiveSelf());
  EXPECT_TRUE(fake->BottomBanner->ActiveSelf());
  fake->HideBanner();
  EXPECT_FALSE(fake->BottomBanner->ActiveSelf());
  // Two shows give two entries; hiding the banner adds none.
  EXPECT_EQ(events, (std::vector<std::string>{"banner", "banner"}));
}

TEST_F(FakeAdsWorld, AClosedInterstitialLoadsAgainWithinNineSeconds) {
  fake->ShowInterstitial();
  EXPECT_TRUE(fake->Interstitial->ActiveSelf());
  fake->OnCloseInterstitial();
  EXPECT_FALSE(fake->Interstitial->ActiveSelf());
  EXPECT_EQ(events, (std::vector<std::string>{"interOpen", "interClose"}));
  // Half a second beyond the nine, so that the longest wait still ends inside the step.
  app->StepSeconds(9.5f, kDt);
  EXPECT_EQ(events.back(), "interLoaded");
}

TEST_F(FakeAdsWorld, TheVideoCountsDownAndCompletesOnlyAtZero) {
  fake->ShowRewardVideo();
  EXPECT_TRUE(fake->RewardVideo->ActiveSelf());
  EXPECT_EQ(fake->rewardVideoCountTimeText, "3");
  // With 1.5 of 3 seconds gone, 1.5 remain and the label reads "2": a second already begun still
  // counts.
  app->StepSeconds(1.5f, kDt);
  EXPECT_EQ(fake->rewardVideoCountTimeText, "2");
  EXPECT_FALSE(fake->isCompleteWatchRewardVideo);
  app->StepSeconds(2, kDt);
  EXPECT_EQ(fake->rewardVideoCountTimeText, "");
  EXPECT_TRUE(fake->isCompleteWatchRewardVideo);
  // Closing after zero leaves isStop false and logs "complete"; closing early sets it and logs
  // "interrupt".
  fake->OnClickCloseRewardVideo();
  EXPECT_FALSE(fake->isStop);
  EXPECT_EQ(events, (std::vector<std::string>{"rewardOpen", "complete"}));
  app->StepSeconds(9.5f, kDt);
  EXPECT_EQ(events.back(), "rewardLoaded");
}

TEST_F(FakeAdsWorld, AVideoClosedBeforeZeroIsInterrupted) {
  fake->ShowRewardVideo();
  app->StepSeconds(1, kDt);
  fake->OnClickCloseRewardVideo();
  EXPECT_TRUE(fake->isStop);
  EXPECT_FALSE(fake->RewardVideo->ActiveSelf());
  EXPECT_EQ(events, (std::vector<std::string>{"rewardOpen", "interrupt"}));
  // The stopped countdown does not finish the closed video later.
  app->StepSeconds(5, kDt);
  // Six seconds have passed since the show, twice the video's length, so a countdown still running
  // would have completed.
  EXPECT_FALSE(fake->isCompleteWatchRewardVideo);
}

}  // namespace
}  // namespace ads_test
