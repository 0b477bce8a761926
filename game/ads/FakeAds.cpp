/*
 * Plays the part of an ad library with plain views that are switched on and off. Each show or
 * close call changes a view and raises the matching slot on AdsManager, and closing an
 * interstitial or video also starts a delayed "loaded" slot. Awake has to run first, since the
 * other methods use the views without a check. The countdown routine and the close button share
 * isCompleteWatchRewardVideo, which decides between reward and interruption.
 */
#include "game/ads/FakeAds.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/AdsManager.h"

namespace ORBSDK {

namespace {
// Reuses a child of that name when there is one and creates it otherwise; either way it starts
// hidden.
engine::Object* View(engine::Object& parent, const char* name) {
  engine::Object* view = parent.FindChild(name);
  if (!view) view = parent.CreateChild(name);
  view->SetActive(false);
  return view;
}

void RaiseOnBridge(AdsManager::Slot AdsManager::*slot) {
  // The slot is given as a member pointer, so the bridge is looked up only at the moment of
  // raising; without one nothing happens.
  if (AdsManager::instance) AdsManager::Raise(AdsManager::instance->*slot);
}
}  // namespace

void FakeAds::Awake() {
  TopBanner = View(GetObject(), "TopBanner");
  BottomBanner = View(GetObject(), "BottomBanner");
  Interstitial = View(GetObject(), "Interstitial");
  RewardVideo = View(GetObject(), "RewardVideo");
}

void FakeAds::ShowBanner(bool top) {
  (top ? TopBanner : BottomBanner)->SetActive(true);
  (top ? BottomBanner : TopBanner)->SetActive(false);
  RaiseOnBridge(&AdsManager::onBannerImpression);
}

void FakeAds::HideBanner() {
  TopBanner->SetActive(false);
  BottomBanner->SetActive(false);
}

void FakeAds::ShowInterstitial() {
  Interstitial->SetActive(true);
  RaiseOnBridge(&AdsManager::onInterstitialOpen);
}

void FakeAds::OnCloseInterstitial() {
  Interstitial->SetActive(false);
  RaiseOnBridge(&AdsManager::onInterstitialClose);
  StartRoutine(RaiseLater(GetApp().Rand().Range(0, 10), false));
}

void FakeAds::ShowRewardVideo() {
  RewardVideo->SetActive(true);
  RaiseOnBridge(&AdsManager::onRewardOpen);
  // A countdown still running is stopped first, or two would write the same text and flag.
  if (countDown_) StopRoutine(countDown_);
  countDown_ = StartRoutine(CountDown());
}

void FakeAds::OnClickCloseRewardVideo() {
  RewardVideo->SetActive(false);
  if (countDown_) StopRoutine(countDown_);
  countDown_ = engine::RoutineId();
  // Stopping the countdown leaves the flag as it was, so closing before the last second counts as
  // an interruption.
  isStop = !isCompleteWatchRewardVideo;
  RaiseOnBridge(isCompleteWatchRewardVideo ? &AdsManager::onRewardComplete
                                           : &AdsManager::onRewardInterrupt);
  StartRoutine(RaiseLater(GetApp().Rand().Range(0, 10), true));
}

engine::Routine FakeAds::CountDown() {
  isCompleteWatchRewardVideo = false;
  // With a length of 5 the text runs 5, 4, 3, 2, 1 for a second each; a length of 0 completes
  // without waiting.
  for (int left = rewardVideoTimeLength; left > 0; --left) {
    rewardVideoCountTimeText = std::to_string(left);
    co_await engine::WaitSeconds(1);
  }
  rewardVideoCountTimeText.clear();
  isCompleteWatchRewardVideo = true;
}

engine::Routine FakeAds::RaiseLater(int seconds, bool rewarded) {
  co_await engine::WaitSeconds(seconds);
  RaiseOnBridge(rewarded ? &AdsManager::onRewardLoaded : &AdsManager::onInterstitialLoaded);
}

}  // namespace ORBSDK
