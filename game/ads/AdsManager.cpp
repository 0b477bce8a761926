/*
 * Passes ad requests to the Android ad library and spreads its messages to subscribers. Awake
 * fetches the Java object and registers the callback entry points; from then on requests go out
 * through CallAds and answers come back as separate messages. Event messages are looked up in one
 * table that maps their text to a member slot, while data messages go straight to their own string
 * slot with the text unchanged. Both kinds end in Raise, which runs the handlers. Code that shows
 * an ad therefore learns the outcome from the slots, not from the call.
 */
#include "game/ads/AdsManager.h"

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/AndroidManager.h"
#include "game/util/Fun.h"

namespace ORBSDK {

using bridge::java::JavaArgs;
using bridge::java::JavaValue;

AdsManager* AdsManager::instance = nullptr;

const std::vector<std::pair<const char*, AdsManager::Slot AdsManager::*>>&
AdsManager::MessageTable() {
  // Built once, on first use. The entries are pointers to members, not to one object's slots, so
  // the table holds for any AdsManager and Callback applies them to itself. The names don't always
  // match: REWARD_CLOSE raises onRewardInterrupt, while REWARD_COMPLETE raises onRewardComplete. A
  // new message needs a row here, or Callback drops it.
  static const std::vector<std::pair<const char*, Slot AdsManager::*>> table = {
      {INIT_SUCCEED, &AdsManager::onInitAdsSucceed},
      {INIT_FAIL, &AdsManager::onInitAdsFailed},
      {SPLASH_REQUEST, &AdsManager::onSplashRequest},
      {SPLASH_LOADED, &AdsManager::onSplashLoaded},
      {SPLASH_FAILED, &AdsManager::onSplashLoadedFailed},
      {SPLASH_IMPRESSION, &AdsManager::onSplashImpression},
      {BANNER_IM, &AdsManager::onBannerImpression},
      {BANNER_CLICK, &AdsManager::onBannerClick},
      {BANNER_FAILED, &AdsManager::onBannerLoadedFailed},
      {INTERSTITIAL_REQUESTING, &AdsManager::onInterstitialRequest},
      {INTERSTITIAL_LOADED, &AdsManager::onInterstitialLoaded},
      {INTERSTITIAL_FAILED, &AdsManager::onInterstitialLoadedFailed},
      {INTERSTITIAL_OPEN, &AdsManager::onInterstitialOpen},
      {INTERSTITIAL_CLOSE, &AdsManager::onInterstitialClose},
      {INTERSTITIAL_CLICK, &AdsManager::onInterstitialClick},
      {INTERSPAGE_LOADED, &AdsManager::onIntersPageLoaded},
      {INTERSPAGE_FAILED, &AdsManager::onIntersPageLoadedFailed},
      {INTERSPAGE_OPEN, &AdsManager::onIntersPageOpen},
      {INTERSPAGE_CLOSE, &AdsManager::onIntersPageClose},
      {INTERSPAGE_CLICK, &AdsManager::onIntersPageClick},
      {NATIVE_LOADED, &AdsManager::onNativeLoaded},
      {NATIVE_FAILED, &AdsManager::onNativeLoadedFailed},
      {NATIVE_OPEN, &AdsManager::onNativeOpen},
      {NATIVE_CLOSE, &AdsManager::onNativeClose},
      {NATIVE_CLICK, &AdsManager::onNativeClick},
      {REWARD_REQUESTING, &AdsManager::onRewardRequest},
      {REWARD_LOADED, &AdsManager::onRewardLoaded},
      {REWARD_FAILED, &AdsManager::onRewardLoadFialed},
      {REWARD_OPEN, &AdsManager::onRewardOpen},
      {REWARD_CLICK, &AdsManager::onRewardClick},
      {REWARD_PLAY_ERROR, &AdsManager::onRewardPlayError},
      {REWARD_CLOSE, &AdsManager::onRewardInterrupt},
      {REWARD_COMPLETE, &AdsManager::onRewardComplete},
  };
  return table;
}

AdsManager::Slot AdsManager::*AdsManager::SlotOf(const std::string& message) {
  // Compares the contents with std::string's operator, so case and spaces count; the first match
  // wins.
  for (const auto& [text, slot] : MessageTable())
    if (message == text) return slot;
  return nullptr;
}

void AdsManager::Awake() {
  // A later AdsManager leaves here with no Java object and no registered messages, so each library
  // message is handled by the first one only.
  if (!RegisterInstance(instance, InstanceRule::KeepFirst)) return;
  // May be null. CallAds then skips each request, and Init logs the failure.
  AndroidAdsManager = bridge::java::JavaClass(kJavaClass).CallStatic("instance").AsObject();
  // The names registered here and below are the ones the Java side sends to, so renaming a C++
  // method must not change its string.
  RegisterMessage("Callback", [this](const std::string& t) { Callback(t); });
  RegisterMessage("GetIDCallback", [this](const std::string& t) { GetIDCallback(t); });
  RegisterMessage("ImpressionCallback", [this](const std::string& t) { ImpressionCallback(t); });
  RegisterMessage("AnalyticsCallback", [this](const std::string& t) { AnalyticsCallback(t); });
  RegisterMessage("ReyunAttributionCallback",
                  [this](const std::string& t) { ReyunAttributionCallback(t); });
  RegisterMessage("RewardSecretKeyCallback",
                  [this](const std::string& t) { RewardSecretKeyCallback(t); });
}

void AdsManager::Raise(const Slot& slot) {
  // Adding to the vector while looping over it could invalidate the iterators. With two handlers
  // of which the first adds a third, two run now and three on the next raise.
  const Slot handlers = slot;
  for (const auto& h : handlers)
    if (h) h();
}

void AdsManager::Raise(const StringSlot& slot, const std::string& text) {
  // Copied for the same reason as in the overload without text; empty handlers are skipped here
  // too, as calling one would throw.
  const StringSlot handlers = slot;
  for (const auto& h : handlers)
    if (h) h(text);
}

void AdsManager::Callback(const std::string& message) {
  Slot AdsManager::*slot = SlotOf(message);
  if (!slot) return;
  // The flag changes before the handlers run, so a handler that asks IsAdsInitSucceed already sees
  // the new state. A later INIT_FAIL turns it off again.
  if (message == INIT_SUCCEED) isInitAdsSucceed = true;
  if (message == INIT_FAIL) isInitAdsSucceed = false;
  // Applies the member pointer to this object: "BANNER_CLICK" runs the handlers in this object's
  // onBannerClick.
  Raise(this->*slot);
}

void AdsManager::GetIDCallback(const std::string& id) {
  Raise(onGetAdvertismentID, id);
}

void AdsManager::ImpressionCallback(const std::string& data) {
  Fun::Log("用户级别的数据返回" + data);
  Raise(onImpressionDataCallback, data);
}

void AdsManager::AnalyticsCallback(const std::string& network) {
  Fun::Log("adjustnetwork返回" + network);
  Raise(onAnalyticsCallback, network);
}

void AdsManager::ReyunAttributionCallback(const std::string& attribution) {
  Fun::Log("热云归因数据返回" + attribution);
  Raise(onReyunAttributionCallback, attribution);
}

void AdsManager::RewardSecretKeyCallback(const std::string& secretKey) {
  // The id pays out once to whoever sends it: only its length goes to the log.
  Fun::Log("激励密钥返回(" + std::to_string(secretKey.size()) + " chars)");
  Raise(onRewardSecretKeyCallback, secretKey);
}

// The single way to the Java object for all requests below. Without that object nothing is called
// and a default JavaValue comes back, so the queries return whatever its conversions give for an
// empty value.
JavaValue AdsManager::CallAds(const std::string& method, JavaArgs args) {
  if (!AndroidAdsManager) return {};
  return AndroidAdsManager->Call(method, std::move(args));
}

void AdsManager::Init() {
  Fun::Log("初始化广告");
  // Checked here as well as in CallAds, which would skip the call without a word in the log.
  if (!AndroidAdsManager) {
    Fun::LogError("聚合初始化异常");
    return;
  }
  // Returning from this call doesn't mean the ads are ready: isInitAdsSucceed stays as it was
  // until INIT_SUCCEED reaches Callback.
  CallAds("initAds", {AndroidManager::currentlyActivity()});
}

void AdsManager::LoadSplash(bool isTop) {
  // Java receives the values in this order, with the current activity first; the activity is
  // fetched anew for each call and not kept.
  CallAds("loadSplash", {AndroidManager::currentlyActivity(), isTop});
}
void AdsManager::ShowSplash() {
  CallAds("showSplash", {AndroidManager::currentlyActivity()});
}
void AdsManager::ShowBanner(bool isTop) {
  CallAds("showBanner", {AndroidManager::currentlyActivity(), isTop});
}
void AdsManager::HideBanenr() {
  CallAds("hideBanner");
}
bool AdsManager::IsAvailableInterstitial() {
  // Asks the library each time and caches nothing, so the answer holds only for the moment of the
  // call.
  return CallAds("hasInterstitial", {AndroidManager::currentlyActivity()}).AsBool();
}
void AdsManager::ShowInterstitial(const std::string& scenes) {
  CallAds("showInterstitial", {AndroidManager::currentlyActivity(), scenes});
}
bool AdsManager::IsAvailableIntersPage() {
  return CallAds("hasIntersPage", {AndroidManager::currentlyActivity()}).AsBool();
}
void AdsManager::ShowIntersPage(const std::string& scenes) {
  CallAds("showIntersPage", {AndroidManager::currentlyActivity(), scenes});
}
bool AdsManager::IsAvailableRewardVideo() {
  return CallAds("hasRewardVideo", {AndroidManager::currentlyActivity()}).AsBool();
}
void AdsManager::ShowRewardVideo(const std::string& scenes) {
  // The Java result is dropped, so the caller can't tell from here whether a video started. Grant
  // a reward from onRewardComplete, not after this call.
  CallAds("showRewardVideo", {AndroidManager::currentlyActivity(), scenes});
}
void AdsManager::LoadNative(double weight, double height) {
  // Both numbers are passed on unscaled, as are the coordinates in ShowNative.
  CallAds("loadNativeAd", {AndroidManager::currentlyActivity(), weight, height});
}
bool AdsManager::IsAvailableNative() {
  return CallAds("hasNative").AsBool();
}
void AdsManager::ShowNative(double x, double y) {
  CallAds("showNativeAd", {AndroidManager::currentlyActivity(), x, y});
}
void AdsManager::HideNative() {
  CallAds("hideNative");
}
bool AdsManager::IsValidUser() {
  return CallAds("isValidUser").AsBool();
}
std::string AdsManager::GetIPAddress() {
  return CallAds("getRealCountry").AsString();
}
bool AdsManager::CheckGdprStatus() {
  return CallAds("getGDPRStatus").AsBool();
}
void AdsManager::AgreeGDPR(bool isAuthorization) {
  CallAds("agreeGDPR", {isAuthorization});
}
void AdsManager::AgreeCOPPA(bool state) {
  CallAds("agreeCOPPA", {state});
}
void AdsManager::LoadInterstitialAD() {
  CallAds("loadInterstitialAd", {AndroidManager::currentlyActivity()});
}
void AdsManager::LoadRewardedAD() {
  CallAds("loadRewardedAd", {AndroidManager::currentlyActivity()});
}
void AdsManager::SetAdSoundEnable(bool isEnable) {
  CallAds("setAdSoundEnable", {isEnable});
}
void AdsManager::SetTopOnChannel(const std::string& channel) {
  // The Java method names differ from the ones here: this calls setChannel, and SetTopOnSupChannel
  // calls setSubChannel.
  CallAds("setChannel", {channel});
}
void AdsManager::SetTopOnSupChannel(const std::string& channel) {
  CallAds("setSubChannel", {channel});
}
void AdsManager::ShowOpenOrInstallAppDialog() {
  CallAds("showOpenOrInstallAppDialog");
}
void AdsManager::SetDownloadDialog(bool isShow) {
  CallAds("showAppDialog", {isShow});
}
void AdsManager::ShowRewardVideoVerify(const std::string&) {}

}  // namespace ORBSDK
