// The ad controller: decides whether a rewarded video, an interstitial, an interstitial page, the
// banner or the native ad can be shown, labels and reports it, and pays a watched and verified
// video out through the red-packet server call. One scene object, reached through instance.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/java/JavaObject.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "game/ads/AdType.h"
#include "game/player/ABData.h"
#include "game/player/UserData.h"

class CVemora : public engine::Component, public ABData::ChannelSource, public UserData::Retention {
 public:
  static CVemora* instance;

  void Awake() override;
  void Start() override;

  // The running Android activity, read on wake-up.
  bridge::java::JavaObjectPtr AndroidMain;
  // Type of the rewarded video asked for last; None again after a reward is paid.
  AdType adType = AdType::None;
  // The eCPM the rewarded ad just shown reported, as text; "" after a reward is paid.
  std::string rewardEcpm;
  // The last impression record received, of any format.
  std::string impressionData;
  // Clicks on the current rewarded video.
  int32_t rewardClickNum = 0;
  // The first-request events of the current reward attempt were sent.
  bool hasLogFirstRewardShouldShow = false;
  // Position of the last interstitial page shown.
  std::string intersPagePos;
  // Set when the native ad is shown; never cleared.
  bool nativeIsShowed = false;
  // A splash ad was shown (true from the start, set again by a splash impression).
  bool hasShowSplash = true;
  // The attribution and analytics SDKs were started; attribution was started.
  bool inited = false;
  bool initAdjuestd = false;
  // Game time of the last click upload.
  float preUploadTime = 0;
  // Per-band counters of the key-behaviour rule.
  std::vector<int32_t> userKeyBehavoirNums;
  // Cached channel name, "" until known.
  std::string _GetChannelName;
  // Only written to a diagnostic line.
  int32_t rewardType = -1;
  // Called on each banner impression when set.
  std::function<void()> onBannerShowCallback;
  // Engine time at which the main interface came up.
  float oguryStartTime = 0;

  // ---- Rewarded videos ----
  // Shows the rewarded video of an ad type by name; true when it is being shown. Otherwise the
  // player sees why (restriction or no video) and nothing changes.
  bool OnShowRewardVideo(const std::string& adtype);
  // The ad library's verification id of a watched video arrived.
  void RewardFinishWithVerification(const std::string& stid);
  // Asks the server for the packet of the watched video (packet types only).
  void RequestReward(const std::string& stid);
  // The reward step, run after the server granted the packet of a watched video.
  void rewardFinish();
  // Position name of an ad type value for analytics; "" for types without one.
  static std::string GetAdShowPosition(int32_t type);

  // ---- Interstitials, banner, native ad ----
  // Shows an interstitial of an InterstitialType by name; true when shown.
  bool OnShowInterstitial(const std::string& adType);
  bool IsAvailableIntersPage();
  // Shows an interstitial page at a position; true when shown.
  bool OnShowIntersPage(const std::string& scene);
  // The banner at the bottom of the screen, and hiding it.
  void OnShowBanner();
  void OnHideBanner();
  // Loads the native ad at its size; shows it above the bottom edge when one is ready.
  void LoadNativeAd();
  void ShowNativeAd();
  void HideNative();
  // What a panel does when it goes: a native ad that is showing is hidden and the next one
  // loaded (nothing without the ad controller).
  static void HideShownNative();
  bool IsAvailableNative();
  // Size and position of the native ad, as fractions of the screen.
  void LoadNative(double width, double height);
  void ShowNative(double x, double y);
  // Height of the native ad as a fraction of the main interface's height.
  float NativeHeightFraction() const;
  // The splash request.
  void LoadSplash();

  // ---- Channel and activity calls ----
  // The channel the package was built for (cached once known).
  std::string GetChannelName() override;
  void SetChannel(const std::string& channel);
  // The store the update panel should send the player to, from the stores the configuration
  // names.
  std::string checkStore(const std::string& fixShops);
  // Opens a store on the app's page; answers true.
  bool startShop(const std::string& shopPckName);
  // Non-zero when WeChat is installed.
  int32_t isWxInstall();
  // Whether the app was installed from Douyin: always 0 here.
  int32_t isDyInstall() { return 0; }

  // ---- Impressions, eCPM bookkeeping, restriction and attribution steps ----
  // Every impression of every format (the library's impression callback): counted per format
  // and reported with its eCPM; a rewarded one only keeps its eCPM until its reward is paid.
  void ImpressionDataCallback(const std::string& data);
  // The reward step's checks, in its order: activation, click accounting and click rate,
  // eCPM risk, the paid impression, key behaviour.
  // Activation: the first paid video's eCPM band sets how many paid videos the player needs
  // before the attribution SDKs start; they start once the player has them.
  void InitAdjustByEcpmAndRewardTimes();
  // Books the clicks on the paid video and restricts a player who clicks too often for the
  // eCPM today's videos brought.
  void ClickRewardCallBack();
  // Counts the paid videos in a row from one ad unit and restricts a player served the same
  // unit too often at a high eCPM.
  void CheckUserEcpmRisk();
  // Books the impression of a paid video: its count and report, the lifetime value, the last
  // three eCPMs, the eCPM counts, the ad information and the first-eCPM uploads.
  void RewardImpressionDataCallback(const std::string& data);
  // Counts a paid video's eCPM in its key-behaviour band and, the first time a band has the
  // videos it needs, reports the key behaviour (the first keyBehavoirRewardNum videos only).
  void LogReyunKeyBehavoir(double ecpm);
  // The per-user eCPM rules of a rewarded impression (userIPURewardNum already counts it): the
  // count of eCPMs from E among the first R, the averages of the first M and A, and the ten
  // rules of A impressions from eCPM B, each reported when it holds.
  void LogAdjustIPU_ECPMConfig(const std::string& ecpm);
  // Starts the attribution SDKs (ReYun and the second analytics bridge) and the id step.
  void InitThird();
  // Starts Adjust once a run, with the tracker code of the channel (none for a channel
  // without one); iwhere says who asked.
  void initAdjust(const std::string& iwhere);
  // The second-day retention event, once an install (days 1: the day after the first).
  void Day2Retention(int32_t days) override;

  // Steps of the paid impression: the lifetime value, the last three eCPMs (with the
  // attribution code), the counts of eCPMs from 5, 6, 10, 15, 20 and 30.
  void CalculateUserLTV(const std::string& ecpmValue);
  void SaveUserEcpmLastThree(const std::string& ecpm);
  void SetEcpmMoreTimes(const std::string& ecpm);
  // The average of the last three eCPMs without their "0"s; -1000 before the first.
  double GetEcpmLastThreeAverage();
  // Uploads the attribution code of that average (less the organic impairment for a player of a
  // free channel) and passes it to the device.
  void UploadAttributionToServer();

  // Time left of a restriction of rewarded videos (0 or less: none).
  std::chrono::seconds RewardRestrictionLeft() const;
  // Refuses rewarded videos for this long from the server date on.
  void BlockRewardVideos(std::chrono::seconds length);
  // Restricts the account for good: the tip whose confirmation quits the game.
  void RestrictAccount();

  // An attribution event: the Adjust token set for that name in the settings (none: nothing
  // goes to Adjust), and the analytics event of the same name when mirror
  // (CAnalytics::LogAdjust).
  static void LogAttribution(const std::string& name, bool mirror = true);

 private:
  void Subscribe();
  // The id step of InitThird: the launch event after 7 s, then ReYun's id asked for once a
  // second until it comes, kept and uploaded.
  engine::Routine ReyunIdStep();
  // The reports of a paid video's eCPM and of the lifetime value: the band and its tokens with
  // the ecpmXX / ecpmYY thresholds, the milestones with the ltvXX / ltvYY thresholds.
  void LogEcpmReports(double ecpm);
  void LogLtvReports();
};
