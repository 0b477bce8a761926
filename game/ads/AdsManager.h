// The ad bridge: one scene object ("AdsManager") that calls the maker's Android ad library and
// turns the library's callback messages into slots the ad logic and the splash subscribe to.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/java/JavaObject.h"
#include "engine/Component.h"

namespace ORBSDK {

class AdsManager : public engine::Component {
 public:
  using Slot = std::vector<std::function<void()>>;
  using StringSlot = std::vector<std::function<void(const std::string&)>>;

  static constexpr const char* kJavaClass = "com.vemora.ads.AdsManager";
  // The scene object the library addresses its callbacks to.
  static constexpr const char* kObjectName = "AdsManager";

  // The library's callback messages.
  static constexpr const char* INIT_SUCCEED = "INIT_SUCCEED";
  static constexpr const char* INIT_FAIL = "INIT_FAIL";
  static constexpr const char* SPLASH_REQUEST = "SPLASH_REQUEST";
  static constexpr const char* SPLASH_LOADED = "SPLASH_LOADED";
  static constexpr const char* SPLASH_FAILED = "SPLASH_FAILED";
  static constexpr const char* SPLASH_IMPRESSION = "SPLASH_IMPRESSION";
  static constexpr const char* BANNER_IM = "BANNER_IMPRESSION";
  static constexpr const char* BANNER_CLICK = "BANNER_CLICK";
  static constexpr const char* BANNER_FAILED = "BANNER_FAILED";
  static constexpr const char* INTERSTITIAL_REQUESTING = "INTERSTITIAL_REQUESTING";
  static constexpr const char* INTERSTITIAL_LOADED = "INTERSTITIAL_LOADED";
  static constexpr const char* INTERSTITIAL_FAILED = "INTERSTITIAL_FAILED";
  static constexpr const char* INTERSTITIAL_OPEN = "INTERSTITIAL_OPEN";
  static constexpr const char* INTERSTITIAL_CLOSE = "INTERSTITIAL_CLOSE";
  static constexpr const char* INTERSTITIAL_CLICK = "INTERSTITIAL_CLICK";
  static constexpr const char* INTERSPAGE_LOADED = "INTERSPAGE_LOADED";
  static constexpr const char* INTERSPAGE_FAILED = "INTERSPAGE_FAILED";
  static constexpr const char* INTERSPAGE_OPEN = "INTERSPAGE_OPEN";
  static constexpr const char* INTERSPAGE_CLOSE = "INTERSPAGE_CLOSE";
  static constexpr const char* INTERSPAGE_CLICK = "INTERSPAGE_CLICK";
  static constexpr const char* NATIVE_LOADED = "NATIVE_LOADED";
  static constexpr const char* NATIVE_FAILED = "NATIVE_FAILED";
  static constexpr const char* NATIVE_OPEN = "NATIVE_OPEN";
  static constexpr const char* NATIVE_CLOSE = "NATIVE_CLOSE";
  static constexpr const char* NATIVE_CLICK = "NATIVE_CLICK";
  static constexpr const char* REWARD_REQUESTING = "REWARD_REQUESTING";
  static constexpr const char* REWARD_LOADED = "REWARD_LOADED";
  static constexpr const char* REWARD_FAILED = "REWARD_FAILED";
  static constexpr const char* REWARD_OPEN = "REWARD_OPEN";
  static constexpr const char* REWARD_CLICK = "REWARD_CLICK";
  static constexpr const char* REWARD_PLAY_ERROR = "REWARD_PLAY_ERROR";
  static constexpr const char* REWARD_CLOSE = "REWARD_CLOSE";
  static constexpr const char* REWARD_COMPLETE = "REWARD_COMPLETE";
  static constexpr const char* NEED_SHOW_GDPR = "NEED_SHOW_GDPR";

  // The first AdsManager that woke up.
  static AdsManager* instance;

  // The library's object, from the static "instance" of the Java class; null when missing.
  bridge::java::JavaObjectPtr AndroidAdsManager;
  bool isInitAdsSucceed = false;

  // Data callbacks, each with the library's text unchanged.
  StringSlot onGetAdvertismentID;
  StringSlot onImpressionDataCallback;
  StringSlot onAnalyticsCallback;
  StringSlot onReyunAttributionCallback;
  StringSlot onRewardSecretKeyCallback;

  // Event slots, one per message.
  Slot onInitAdsSucceed;
  Slot onInitAdsFailed;
  Slot onSplashRequest;
  Slot onSplashLoaded;
  Slot onSplashLoadedFailed;
  Slot onSplashImpression;
  Slot onBannerImpression;
  Slot onBannerClick;
  Slot onBannerLoadedFailed;
  Slot onInterstitialRequest;
  Slot onInterstitialLoaded;
  Slot onInterstitialLoadedFailed;
  Slot onInterstitialOpen;
  Slot onInterstitialClose;
  Slot onInterstitialClick;
  Slot onIntersPageLoaded;
  Slot onIntersPageLoadedFailed;
  Slot onIntersPageOpen;
  Slot onIntersPageClose;
  Slot onIntersPageClick;
  Slot onNativeLoaded;
  Slot onNativeLoadedFailed;
  Slot onNativeOpen;
  Slot onNativeClose;
  Slot onNativeClick;
  Slot onRewardRequest;
  Slot onRewardLoaded;
  Slot onRewardLoadFialed;
  Slot onRewardOpen;
  Slot onRewardClick;
  Slot onRewardPlayError;
  Slot onRewardInterrupt;
  Slot onRewardComplete;

  void Awake() override;

  // The slot a message raises (by exact text), or null for an unknown message.
  static Slot AdsManager::*SlotOf(const std::string& message);
  // The known messages with their slots, in the library's order.
  static const std::vector<std::pair<const char*, Slot AdsManager::*>>& MessageTable();

  // Callback entry points of the library.
  void Callback(const std::string& message);
  void GetIDCallback(const std::string& id);
  void ImpressionCallback(const std::string& data);
  void AnalyticsCallback(const std::string& network);
  void ReyunAttributionCallback(const std::string& attribution);
  void RewardSecretKeyCallback(const std::string& secretKey);

  // Calls every handler of a slot in the order they were added (a copy: handlers may subscribe).
  static void Raise(const Slot& slot);
  static void Raise(const StringSlot& slot, const std::string& text);

  // Operations on the library.
  void Init();
  void LoadSplash(bool isTop);
  void ShowSplash();
  void ShowBanner(bool isTop);
  void HideBanenr();
  bool IsAvailableInterstitial();
  void ShowInterstitial(const std::string& scenes);
  bool IsAvailableIntersPage();
  void ShowIntersPage(const std::string& scenes);
  bool IsAvailableRewardVideo();
  void ShowRewardVideo(const std::string& scenes);
  // Size of the native ad as fractions of the screen.
  void LoadNative(double weight, double height);
  bool IsAvailableNative();
  void ShowNative(double x, double y);
  void HideNative();
  bool IsValidUser();
  bool IsAdsInitSucceed() const { return isInitAdsSucceed; }
  std::string GetIPAddress();
  bool CheckGdprStatus();
  void AgreeGDPR(bool isAuthorization);
  void AgreeCOPPA(bool state);
  void LoadInterstitialAD();
  void LoadRewardedAD();
  void SetAdSoundEnable(bool isEnable);
  void SetTopOnChannel(const std::string& channel);
  void SetTopOnSupChannel(const std::string& channel);
  void ShowOpenOrInstallAppDialog();
  void SetDownloadDialog(bool isShow);
  // Verification is done by the library itself on this platform.
  void ShowRewardVideoVerify(const std::string& customString);
  std::string GetIOSIDFA() const { return ""; }

 private:
  bridge::java::JavaValue CallAds(const std::string& method, bridge::java::JavaArgs args = {});
};

}  // namespace ORBSDK
