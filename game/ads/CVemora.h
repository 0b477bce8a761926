// The ad controller: rewarded videos, interstitials, banners, native ads and the reward step
// after a granted packet. One scene object, reached through instance.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"

class CVemora : public engine::Component {
 public:
  static CVemora* instance;

  void Awake() override;
  void OnDestroy() override;

  // The eCPM the rewarded ad just shown reported, as text.
  std::string rewardEcpm;
  // Set when the native ad is shown; never cleared.
  bool nativeIsShowed = false;
  // The attribution and analytics SDKs were started.
  bool inited = false;
  // Engine time at which the main interface came up.
  float oguryStartTime = 0;

  // Shows the rewarded video of an ad type by name; true when it is being shown.
  bool OnShowRewardVideo(const std::string& adtype);
  // Shows an interstitial of a type by name; true when shown.
  bool OnShowInterstitial(const std::string& adType);
  // Shows an interstitial page at a position; true when shown.
  bool OnShowIntersPage(const std::string& scene);
  void OnShowBanner();
  void OnHideBanner();
  void LoadNativeAd();
  void ShowNativeAd();
  void HideNative();
  // The store the update panel should send the player to, from the stores the configuration
  // names.
  std::string checkStore(const std::string& fixShops);
  // Non-zero when WeChat is installed.
  int32_t isWxInstall();
  // Whether the app was installed from Douyin: always 0 here.
  int32_t isDyInstall() { return 0; }
  // Deferred start of the attribution SDKs once the player has watched enough videos.
  void InitThird();

  // The reward step, run after the server granted the packet of a watched video.
  void rewardFinish();
};
