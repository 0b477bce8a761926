#include "game/ads/CVemora.h"

#include "engine/App.h"
#include "game/ads/AndroidManager.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/RedEnvelopeUI.h"

CVemora* CVemora::instance = nullptr;

void CVemora::Awake() {
  if (instance) return;
  instance = this;
  GetApp().ClearOnTeardown(instance);
}

void CVemora::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CVemora::rewardFinish() {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->loadingMaskShown = false;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->todayWatchVideo += 1;
    record->totalWatchVideo += 1;
    record->SaveUserContentsToNetwork();
    record->SaveTemporaryToServer();
  }
  rewardEcpm.clear();
}

// The ad operations below are filled in with the ad placement logic; until then they show
// nothing and answer "not shown".
bool CVemora::OnShowRewardVideo(const std::string&) {
  return false;
}
bool CVemora::OnShowInterstitial(const std::string&) {
  return false;
}
bool CVemora::OnShowIntersPage(const std::string&) {
  return false;
}
void CVemora::OnShowBanner() {}
void CVemora::OnHideBanner() {}
void CVemora::LoadNativeAd() {}
void CVemora::ShowNativeAd() {}
void CVemora::HideNative() {}

std::string CVemora::checkStore(const std::string& fixShops) {
  bridge::java::JavaObjectPtr activity = ORBSDK::AndroidManager::currentlyActivity();
  return activity ? activity->Call("checkStore", {fixShops}).AsString() : std::string();
}

int32_t CVemora::isWxInstall() {
  bridge::java::JavaObjectPtr activity = ORBSDK::AndroidManager::currentlyActivity();
  return activity ? static_cast<int32_t>(activity->Call("checkWXInstall").AsLong()) : 0;
}
void CVemora::InitThird() {}
