/*
 * Feeds the ad bridge text messages in place of the ad library and checks what it raises in
 * return. Deliver sends a text by object and method name and steps one frame; handlers pushed onto
 * the bridge's public slots record what arrived. SlotCounter listens on the 33 message slots at
 * once, so a test sees both the slot that was raised and those that had to stay silent. Further
 * tests cover the init flag, handler order, text callbacks, a second bridge and a bridge without
 * its Java object.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AndroidManager.h"
#include "support/World.h"

namespace ads_test {
namespace {

using ORBSDK::AdsManager;
using Slot = AdsManager::Slot AdsManager::*;

class AdsWorld : public ::testing::Test {
 protected:
  // The text goes to the object named "AdsManager", so the receiving object must keep that name.
  // The frame stepped afterwards lets the message take effect before the caller's checks, even if
  // it is queued.
  void Deliver(const std::string& method, const std::string& text) {
    app->SendMessage("AdsManager", method, text);
    app->Step(1.f / 60);
  }

  testing_support::World world{testing_support::WorldOptions().AdBridge()};
  // Both pointers are taken from world, so world must stay declared above them: members are
  // initialised in the order of declaration.
  engine::App* app = &world.app;
  AdsManager* ads = world.ads;
};

// The library's messages, written out here on their own so a slip in the bridge's table shows.
struct MessageCase {
  const char* message;
  // A member pointer rather than a slot's address, so the one static table serves the new bridge
  // that each test builds.
  Slot slot;
};
const MessageCase kMessages[] = {
    {"INIT_SUCCEED", &AdsManager::onInitAdsSucceed},
    {"INIT_FAIL", &AdsManager::onInitAdsFailed},
    {"SPLASH_REQUEST", &AdsManager::onSplashRequest},
    {"SPLASH_LOADED", &AdsManager::onSplashLoaded},
    {"SPLASH_FAILED", &AdsManager::onSplashLoadedFailed},
    {"SPLASH_IMPRESSION", &AdsManager::onSplashImpression},
    {"BANNER_IMPRESSION", &AdsManager::onBannerImpression},
    {"BANNER_CLICK", &AdsManager::onBannerClick},
    {"BANNER_FAILED", &AdsManager::onBannerLoadedFailed},
    {"INTERSTITIAL_REQUESTING", &AdsManager::onInterstitialRequest},
    {"INTERSTITIAL_LOADED", &AdsManager::onInterstitialLoaded},
    {"INTERSTITIAL_FAILED", &AdsManager::onInterstitialLoadedFailed},
    {"INTERSTITIAL_OPEN", &AdsManager::onInterstitialOpen},
    {"INTERSTITIAL_CLOSE", &AdsManager::onInterstitialClose},
    {"INTERSTITIAL_CLICK", &AdsManager::onInterstitialClick},
    {"INTERSPAGE_LOADED", &AdsManager::onIntersPageLoaded},
    {"INTERSPAGE_FAILED", &AdsManager::onIntersPageLoadedFailed},
    {"INTERSPAGE_OPEN", &AdsManager::onIntersPageOpen},
    {"INTERSPAGE_CLOSE", &AdsManager::onIntersPageClose},
    {"INTERSPAGE_CLICK", &AdsManager::onIntersPageClick},
    {"NATIVE_LOADED", &AdsManager::onNativeLoaded},
    {"NATIVE_FAILED", &AdsManager::onNativeLoadedFailed},
    {"NATIVE_OPEN", &AdsManager::onNativeOpen},
    {"NATIVE_CLOSE", &AdsManager::onNativeClose},
    {"NATIVE_CLICK", &AdsManager::onNativeClick},
    {"REWARD_REQUESTING", &AdsManager::onRewardRequest},
    {"REWARD_LOADED", &AdsManager::onRewardLoaded},
    {"REWARD_FAILED", &AdsManager::onRewardLoadFialed},
    {"REWARD_OPEN", &AdsManager::onRewardOpen},
    {"REWARD_CLICK", &AdsManager::onRewardClick},
    {"REWARD_PLAY_ERROR", &AdsManager::onRewardPlayError},
    {"REWARD_CLOSE", &AdsManager::onRewardInterrupt},
    {"REWARD_COMPLETE", &AdsManager::onRewardComplete},
};

// Counts, per slot index, how often each of the 33 slots was raised.
class SlotCounter {
 public:
  // The handlers keep this and their index, so the counter must stay in place, uncopied, for as
  // long as messages are delivered. counts gets its full size before the first handler is added.
  explicit SlotCounter(AdsManager& ads) : counts(std::size(kMessages), 0) {
    for (size_t i = 0; i < std::size(kMessages); ++i)
      (ads.*kMessages[i].slot).push_back([this, i] { ++counts[i]; });
  }
  int Total() const {
    int n = 0;
    for (int c : counts) n += c;
    return n;
  }
  std::vector<int> counts;
};

TEST_F(AdsWorld, EveryMessageRaisesItsOwnSlotOnly) {
  SlotCounter counter(*ads);
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    SCOPED_TRACE(kMessages[i].message);
    counter.counts.assign(counter.counts.size(), 0);
    Deliver("Callback", kMessages[i].message);
    // One hit on slot i and a total of one leave no room for a hit elsewhere; the reset above
    // keeps the total per message.
    EXPECT_EQ(counter.counts[i], 1);
    EXPECT_EQ(counter.Total(), 1);
  }
}

TEST_F(AdsWorld, TheBridgeTableHoldsThe33MessagesUnderTheirConstants) {
  ASSERT_EQ(AdsManager::MessageTable().size(), 33u);
  EXPECT_STREQ(AdsManager::BANNER_IM, "BANNER_IMPRESSION");
  EXPECT_STREQ(AdsManager::NEED_SHOW_GDPR, "NEED_SHOW_GDPR");
  EXPECT_EQ(AdsManager::SlotOf(AdsManager::REWARD_CLOSE), &AdsManager::onRewardInterrupt);
  // NEED_SHOW_GDPR has a constant but no slot, so the lookup must answer null instead of a member
  // pointer.
  EXPECT_EQ(AdsManager::SlotOf(AdsManager::NEED_SHOW_GDPR), nullptr);
}

TEST_F(AdsWorld, UnknownEmptyAndLowerCaseMessagesRaiseNothing) {
  SlotCounter counter(*ads);
  for (const char* text : {"NEED_SHOW_GDPR", "", "reward_complete", "init_succeed", "Reward_Close",
                           "REWARD_COMPLETE ", "SOMETHING_ELSE"}) {
    SCOPED_TRACE(text);
    Deliver("Callback", text);
    EXPECT_EQ(counter.Total(), 0);
  }
  // The lower-case init_succeed above must not set the flag either: matching is exact in case and
  // in trailing spaces.
  EXPECT_FALSE(ads->isInitAdsSucceed);
}

TEST_F(AdsWorld, InitMessagesSetAndClearTheFlagBeforeRaising) {
  std::vector<bool> seenSucceed, seenFail;
  // Reading the flag inside the handler shows its value at the moment of raising, which a check
  // after Deliver could not tell from a flag set later.
  ads->onInitAdsSucceed.push_back([&] { seenSucceed.push_back(ads->isInitAdsSucceed); });
  ads->onInitAdsFailed.push_back([&] { seenFail.push_back(ads->isInitAdsSucceed); });
  EXPECT_FALSE(ads->IsAdsInitSucceed());
  Deliver("Callback", "INIT_SUCCEED");
  Deliver("Callback", "INIT_SUCCEED");
  EXPECT_EQ(seenSucceed, (std::vector<bool>{true, true}));
  EXPECT_TRUE(ads->IsAdsInitSucceed());
  Deliver("Callback", "INIT_FAIL");
  EXPECT_EQ(seenFail, (std::vector<bool>{false}));
  EXPECT_FALSE(ads->isInitAdsSucceed);
}

TEST_F(AdsWorld, HandlersRunInTheOrderTheyWereAdded) {
  std::string order;
  ads->onRewardComplete.push_back([&] { order += "a"; });
  ads->onRewardComplete.push_back([&] {
    order += "b";
    // Joining while the slot is raised waits for the next message.
    ads->onRewardComplete.push_back([&] { order += "c"; });
  });
  Deliver("Callback", "REWARD_COMPLETE");
  EXPECT_EQ(order, "ab");
  Deliver("Callback", "REWARD_COMPLETE");
  // The second message runs a, b and the c added during the first. b adds another c on this pass
  // too, which waits again, so one c appears and not two.
  EXPECT_EQ(order, "ababc");
}

TEST_F(AdsWorld, DataCallbacksPassTheTextUnchanged) {
  struct DataCase {
    const char* entry;
    AdsManager::StringSlot AdsManager::*slot;
  };
  const DataCase cases[] = {
      {"GetIDCallback", &AdsManager::onGetAdvertismentID},
      {"ImpressionCallback", &AdsManager::onImpressionDataCallback},
      {"AnalyticsCallback", &AdsManager::onAnalyticsCallback},
      {"ReyunAttributionCallback", &AdsManager::onReyunAttributionCallback},
      {"RewardSecretKeyCallback", &AdsManager::onRewardSecretKeyCallback},
  };
  std::map<std::string, std::vector<std::string>> got;
  for (const auto& c : cases)
    (ads->*c.slot).push_back([&got, &c](const std::string& t) { got[c.entry].push_back(t); });
  // The characters after the closing brace are not ASCII and make the whole text invalid as JSON,
  // so a bridge that parsed or re-encoded it would be caught.
  const std::string text = R"({"adtype":"reward","ecpm":"12.5"} 广告)";
  for (const auto& c : cases) Deliver(c.entry, text);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(got[c.entry], std::vector<std::string>{text});
  }
}

TEST_F(AdsWorld, ASecondBridgeDoesNotReplaceTheFirst) {
  auto& second = app->CreateObject("AdsManager2")->AddComponent<AdsManager>();
  EXPECT_EQ(AdsManager::instance, ads);
  EXPECT_NE(&second, ads);
  EXPECT_NE(ads->AndroidAdsManager, nullptr);
}

// Without the library's object every call is skipped and the questions answer false or "".
TEST_F(AdsWorld, WithoutTheLibraryNothingIsCalled) {
  ads->AndroidAdsManager = nullptr;
  // Calls made while the world started would otherwise count against the check at the end.
  bridge::java::JavaEnv::Get().ClearCalls();
  ads->Init();
  ads->ShowRewardVideo("PassLevel");
  EXPECT_FALSE(ads->IsAvailableRewardVideo());
  EXPECT_FALSE(ads->IsAvailableInterstitial());
  EXPECT_FALSE(ads->IsValidUser());
  EXPECT_EQ(ads->GetIPAddress(), "");
  for (const auto& call : bridge::java::JavaEnv::Get().Calls())
    EXPECT_NE(call.className, AdsManager::kJavaClass) << call.method;
}

}  // namespace
}  // namespace ads_test
