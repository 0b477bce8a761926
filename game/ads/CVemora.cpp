/*
 * Runs the game's ads and books what they earn. Ad requests go out through the ad bridge, whose
 * events come back through the handlers set in Subscribe. For a rewarded video, OnShowRewardVideo
 * sets adType, the impression record fills rewardEcpm, and the verification callback asks the
 * server for a packet sized by that eCPM; rewardFinish then updates the player's counters, runs
 * the click and repeat checks and the attribution rules, and clears both fields. These steps share
 * adType, rewardEcpm, rewardClickNum and impressionData, so their order matters. Lasting counts
 * live in UserDataStorage, thresholds in the configuration.
 */
#include "game/ads/CVemora.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdImpressionData.h"
#include "game/ads/Adjust.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Analytics.h"
#include "game/ads/AndroidManager.h"
#include "game/ads/CommonUtils.h"
#include "game/ads/EcpmRules.h"
#include "game/ads/InterstitialType.h"
#include "game/analytics/BwAnalytics.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/config/globalData.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"
#include "game/util/CFunc.h"
#include "game/util/Decimal.h"
#include "game/util/Fun.h"
#include "game/util/JsonFields.h"

CVemora* CVemora::instance = nullptr;

namespace {

using ORBSDK::AdsManager;
using ORBSDK::Analytics;

constexpr const char* kNoVideoHint = "无广告可观看，请稍后再试。";
constexpr const char* kPacketSizeHint = "网络异常，请重新尝试";
constexpr const char* kFalseUserTip = "网络异常,请稍后重试!";

// Read afresh on each use and possibly null, so callers test the result before calling through it.
AdsManager* Bridge() {
  return AdsManager::instance;
}

// Falls back to a default-built configuration, so callers can read settings without a null test.
const configJson& Config() {
  static const configJson defaults;
  return configJson::inst ? *configJson::inst : defaults;
}

// A ReYun event with the analytics event that goes with it.
void ReYunWith(const char* reyun, const char* analytics) {
  Analytics::LogReYunEvent(reyun);
  Analytics::SetThinkTrackEvent(analytics);
}

// "账户限制中，还剩{0}时{1}分{2}秒" for the time left.
std::string RestrictionHint(std::chrono::seconds left) {
  // Expects a positive time. Hours are not folded into days: 45296 seconds give 12 hours, 34
  // minutes (754 % 60) and 56 seconds.
  const long long total = left.count();
  return "账户限制中，还剩" + std::to_string(total / 3600) + "时" +
         std::to_string(total / 60 % 60) + "分" + std::to_string(total % 60) + "秒";
}

}  // namespace

void CVemora::Awake() {
  if (!RegisterInstance(instance, InstanceRule::KeepFirst)) return;
  // The same object is also registered under two of its base classes, so other code can reach it
  // as a channel source or a retention listener without knowing CVemora.
  RegisterInstance(ABData::channelSource, static_cast<ABData::ChannelSource*>(this));
  RegisterInstance(UserData::retention, static_cast<UserData::Retention*>(this));
  // The local store's owner lives on the root object, which the start-up builds.
  AndroidMain = ORBSDK::AndroidManager::currentlyActivity();
  globalData::lang = "zh";
  RegisterMessage("ReachabilityCallback",
                  [](const std::string& st) { Fun::Log("ReachabilityCallback " + st); });
  RegisterMessage("LoginSucceeded", [](const std::string&) { Fun::Log("LoginSucceeded"); });
  RegisterMessage("LoginFailed", [](const std::string& st) { Fun::Log("LoginFailed " + st); });
  // Registered with an empty handler, so the message has a receiver but changes nothing.
  RegisterMessage("dologin", [](const std::string&) {});
}

void CVemora::Start() {
  // Awake leaves a surplus controller unregistered. It must not subscribe, or the handlers would
  // be added to the bridge twice.
  if (instance == this) Subscribe();
}

// Has to run once per bridge: most handlers are appended and never removed here, so a second run
// would count, for example, each closed interstitial twice.
void CVemora::Subscribe() {
  AdsManager* ads = Bridge();
  if (!ads) {
    spdlog::error("ad controller: no ad bridge to subscribe to");
    return;
  }
  // Handlers reach the controller through instance, so a bridge that outlives it calls nothing.
  auto log = [](const char* what) { return [what] { Fun::Log(what); }; };
  // Assigned rather than appended, so this replaces what was set before.
  ads->onGetAdvertismentID = {[](const std::string& id) { Fun::Log("advertising id " + id); }};
  ads->onBannerImpression.push_back([] {
    Fun::Log("banner impression");
    if (instance && instance->onBannerShowCallback) instance->onBannerShowCallback();
  });
  // log keeps the bare pointer it is given, so pass it string literals, which live as long as the
  // program.
  ads->onBannerLoadedFailed.push_back(log("banner failed"));
  ads->onBannerClick.push_back(log("banner click"));
  // Both splash outcomes set splashIsClose, so a failed splash does not hold up whatever waits for
  // it. The impression alone sets hasShowSplash, which ReyunIdStep later reads to decide on its
  // launch event.
  ads->onSplashImpression.push_back([] {
    if (gameRoot::inst) gameRoot::inst->splashIsClose = true;
    if (instance) instance->hasShowSplash = true;
  });
  ads->onSplashLoadedFailed.push_back([] {
    if (gameRoot::inst) gameRoot::inst->splashIsClose = true;
  });
  ads->onInterstitialRequest.push_back(log("interstitial requesting"));
  ads->onInterstitialLoaded.push_back(log("interstitial loaded"));
  ads->onInterstitialLoadedFailed.push_back(log("interstitial failed"));
  ads->onInterstitialOpen.push_back(log("interstitial open"));
  ads->onInterstitialClick.push_back([] {
    if (instance && CAnalytics::inst)
      CAnalytics::inst->OnInterstitialClick(
          GetAdShowPosition(static_cast<int32_t>(instance->adType)));
  });
  // The interstitial is counted and reported as shown when it closes, not when it opens. Removing
  // the place answers the "interstitial" entry that OnShowInterstitial pushed onto endPos.
  ads->onInterstitialClose.push_back([] {
    if (UserDataStorage* record = UserDataStorage::inst) {
      record->totalInterstitialNum += 1;
      record->SaveUserContentsToNetwork();
    }
    if (CAnalytics::inst) {
      CAnalytics::inst->OnInterstitialFrequency();
      if (instance)
        CAnalytics::inst->OnInterstitialShow(
            GetAdShowPosition(static_cast<int32_t>(instance->adType)));
    }
    UIMain::RemovePlace("interstitial");
  });
  ads->onIntersPageLoaded.push_back(log("interstitial page loaded"));
  ads->onIntersPageLoadedFailed.push_back(log("interstitial page failed"));
  ads->onIntersPageOpen.push_back(log("interstitial page open"));
  ads->onIntersPageClose.push_back(log("interstitial page close"));
  // Reports the scene that OnShowIntersPage stored before showing the page.
  ads->onIntersPageClick.push_back([] {
    if (instance && CAnalytics::inst) CAnalytics::inst->OnIntersPageClick(instance->intersPagePos);
  });
  ads->onNativeLoaded.push_back(log("native loaded"));
  ads->onNativeLoadedFailed.push_back(log("native failed"));
  ads->onNativeOpen.push_back(log("native open"));
  ads->onNativeClick.push_back(log("native click"));
  ads->onNativeClose.push_back(log("native close"));
  ads->onRewardRequest.push_back(log("reward requesting"));
  ads->onRewardLoaded.push_back(log("reward loaded"));
  ads->onRewardLoadFialed.push_back(log("reward failed"));
  ads->onRewardOpen.push_back(log("reward open"));
  // Counts the clicks on the current video. OnShowRewardVideo sets the count back to 0 and
  // ClickRewardCallBack books it once the video is finished.
  ads->onRewardClick.push_back([] {
    if (instance) instance->rewardClickNum += 1;
  });
  // Clearing the flag here and on a play error makes the next request log the first-request events
  // again.
  ads->onRewardInterrupt.push_back([] {
    UIMain::RemovePlace("reward");
    if (instance) instance->hasLogFirstRewardShouldShow = false;
  });
  ads->onRewardPlayError.push_back([] {
    if (instance) instance->hasLogFirstRewardShouldShow = false;
  });
  ads->onRewardComplete.push_back(log("reward complete"));
  // The reward is requested from this callback, which brings the id the server needs, and not from
  // onRewardComplete, which is just logged.
  ads->onRewardSecretKeyCallback.push_back([](const std::string& stid) {
    if (instance) instance->RewardFinishWithVerification(stid);
  });
  ads->onImpressionDataCallback.push_back([](const std::string& data) {
    if (instance) instance->ImpressionDataCallback(data);
  });
}

void CVemora::LogAttribution(const std::string& name, bool mirror) {
  CAnalytics::LogAdjust(name, mirror);
}

// Takes the raw number, so callers cast adType. Types without a position of their own,
// AdType::None among them, give an empty string.
std::string CVemora::GetAdShowPosition(int32_t type) {
  switch (static_cast<AdType>(type)) {
    case AdType::PassLevel:
      return "level_packet";
    case AdType::Buff:
      return "buff";
    case AdType::Task:
      return "daily_task_packet";
    case AdType::Daily:
      return "checkin_packet";
    case AdType::Achieve:
      return "achievement_task_packet";
    default:
      return "";
  }
}

// ---- Rewarded videos ----

bool CVemora::OnShowRewardVideo(const std::string& adtype) {
  // Sent for the first request and then held back until an interrupted or failed video clears the
  // flag.
  if (!hasLogFirstRewardShouldShow) {
    if (CAnalytics::inst) CAnalytics::inst->OnReawrdRequestFrist(adtype);
    LogAttribution("reward1shouldshow_adjust");
    ReYunWith("event_3", "reward1shouldshow");
    hasLogFirstRewardShouldShow = true;
  }
  // Logged before the type and the ad are checked, so these events count requests, including those
  // that end without a video.
  LogAttribution("rewardshouldshow_adjust");
  ReYunWith("event_2", "rewardshouldshow");

  const std::optional<AdType> parsed = ParseAdType(adtype);
  if (!parsed) {
    spdlog::warn("rewarded video asked for an unknown ad type {}", adtype);
    return false;
  }
  // Stored even when no video follows. RequestReward and rewardFinish read it later, because the
  // bridge's callbacks do not say which kind of reward was asked for.
  adType = *parsed;
  rewardClickNum = 0;

  const std::chrono::seconds left = RewardRestrictionLeft();
  AdsManager* ads = Bridge();
  const bool ready = ads && ads->IsAvailableRewardVideo();
  // Needs both a loaded video and no running block; a remaining time of zero or less means the
  // block is over.
  if (ready && left.count() <= 0) {
    OnHideBanner();
    if (UIMain::inst) UIMain::inst->endPos.push_back("reward");
    ads->ShowRewardVideo("sc_" + adtype);
    return true;
  }
  // A running block is named first, even when there is no video to show either, so the player
  // learns the reason that will last.
  UITextHint::ShowHint(left.count() > 0 ? RestrictionHint(left) : std::string(kNoVideoHint));
  return false;
}

void CVemora::RewardFinishWithVerification(const std::string& stid) {
  AdsManager* ads = Bridge();
  // With the check switched on, a missing bridge counts as a failed check. With it switched off,
  // the bridge is not asked.
  if (Config().shouldCheckUser && !(ads && ads->IsValidUser())) {
    TipsUI::ShowTips(kFalseUserTip, true, nullptr);
    Analytics::SetThinkTrackEvent("false_user");
    return;
  }
  RequestReward(stid);
}

// Works from adType and rewardEcpm, so the request and its impression record must both have come
// in and rewardFinish must not have cleared them yet. After that clearing adType is None, and a
// late callback ends in the default branch and pays nothing.
void CVemora::RequestReward(const std::string& stid) {
  switch (adType) {
    case AdType::PassLevel:
    case AdType::Task:
    case AdType::Daily:
    case AdType::Achieve:
      break;
    default:
      Fun::Log("reward of type " + AdTypeName(adType) + " pays nothing");
      return;
  }
  const float num = RedEnvelopeUI::GetPacketNumByEcpm(rewardEcpm);
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(num > 0)) {
    UITextHint::ShowHint(kPacketSizeHint);
    return;
  }
  if (!NetworkManager::inst) {
    spdlog::error("reward packet: no network manager");
    return;
  }
  NetworkManager::inst->AddRedPacketToUserV2(num, stid);
  // The mask stays up while the server's answer is awaited; rewardFinish takes it down.
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->SetLoadingMask(true);
}

// Books a paid video. Beware when reordering: the watch counts must rise before
// InitAdjustByEcpmAndRewardTimes, ClickRewardCallBack and LogReyunKeyBehavoir compare against
// them, and adType and rewardEcpm must stay set until the end.
void CVemora::rewardFinish() {
  Fun::Log("reward finished, type " + std::to_string(rewardType));
  const std::string position = GetAdShowPosition(static_cast<int32_t>(adType));
  ReYunWith("event_1", "reward");
  if (CAnalytics::inst) CAnalytics::inst->OnRewardShow(position);

  // Read once before the calls below, which may set rewardEcpm again. The lower bound belongs to
  // the band: 10 reports event_10 and 30 reports event_11.
  const double ecpm = EcpmRules::EcpmValue(rewardEcpm);
  if (ecpm < 10)
    ReYunWith("event_9", "ecpm＜10");
  else if (ecpm < 30)
    ReYunWith("event_10", "ecpm【10,30）");
  else
    ReYunWith("event_11", "ecpm≥30");

  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->SetLoadingMask(false);

  UserDataStorage* record = UserDataStorage::inst;
  // Updates the screen and the counter that belong to the reward's source. A PassLevel reward has
  // neither and goes straight to the common counts.
  switch (adType) {
    case AdType::Task:
      if (record) {
        record->totalTaskGetNum += 1;
        record->SaveUserContentsToNetwork();
      }
      if (TaskUI::Instance) TaskUI::Instance->OnReceivedTask();
      break;
    case AdType::Daily:
      if (DailyUI::Instance) DailyUI::Instance->RefreshDailyUI();
      break;
    case AdType::Achieve:
      if (record) {
        record->totalAchieveGetNum += 1;
        record->SaveUserContentsToNetwork();
      }
      if (TaskUI::Instance) TaskUI::Instance->OnReceivedAchieve();
      break;
    default:
      break;
  }
  if (record) {
    // Raised in memory here; the save further down writes them together with what the steps in
    // between change.
    record->todayWatchVideo += 1;
    record->totalWatchVideo += 1;
  }

  InitAdjustByEcpmAndRewardTimes();
  // Runs before RewardImpressionDataCallback, so the click total uploaded there already includes
  // this video's clicks.
  ClickRewardCallBack();
  CheckUserEcpmRisk();
  RewardImpressionDataCallback(impressionData);
  LogReyunKeyBehavoir(ecpm);

  if (record) {
    // Also stores what the steps above changed without saving it themselves, such as a block's
    // end, the restricted-account flag and the completed key behaviour.
    record->SaveUserContentsToNetwork();
    record->SaveTemporaryToServer();
  }
  if (CAnalytics::inst) {
    CAnalytics::inst->OnTotalWatchRewardFrequency();
    if (record) CAnalytics::inst->OnLogAdjustRewardNumReport(record->totalWatchVideo);
  }

  // Clearing these keeps one video's type and eCPM from being used for another reward.
  // impressionData stays until the next impression replaces it.
  adType = AdType::None;
  rewardEcpm.clear();
}

// ---- Interstitials, banner, native ad ----

bool CVemora::OnShowInterstitial(const std::string& name) {
  // The name only has to be a known type; the scene handed to the bridge is built from adType.
  if (!ParseInterstitialType(name)) {
    spdlog::warn("interstitial asked for an unknown type {}", name);
    return false;
  }
  // Counts the request, whether or not an interstitial is ready.
  LogAttribution("intershouldshow_adjust");
  AdsManager* ads = Bridge();
  if (!ads || !ads->IsAvailableInterstitial()) return false;
  ads->ShowInterstitial("sc_" + AdTypeName(adType));
  if (UIMain::inst) UIMain::inst->endPos.push_back("interstitial");
  return true;
}

bool CVemora::IsAvailableIntersPage() {
  AdsManager* ads = Bridge();
  return ads && ads->IsAvailableIntersPage();
}

bool CVemora::OnShowIntersPage(const std::string& scene) {
  if (CAnalytics::inst) CAnalytics::inst->OnIntersPageRequest(scene);
  LogAttribution("newinterstitialshouldshow_adjust");
  if (!IsAvailableIntersPage()) return false;
  // Stored before the page opens, because the click handler reads it to name the scene.
  intersPagePos = scene;
  if (!IsAvailableIntersPage()) return false;
  OnHideBanner();
  ReYunWith("event_7", "newinterstitial");
  // Needs no null test of its own: IsAvailableIntersPage returns false without a bridge.
  Bridge()->ShowIntersPage(scene);
  if (CAnalytics::inst) CAnalytics::inst->OnIntersPageShow(scene);
  return true;
}

void CVemora::OnShowBanner() {
  if (AdsManager* ads = Bridge()) ads->ShowBanner(false);
}

void CVemora::OnHideBanner() {
  if (AdsManager* ads = Bridge()) ads->HideBanenr();
}

// The native ad's height as a share of the screen height: 94% of the width, divided by an aspect
// ratio of 1.78, plus 50, and a fifth more on top. On 1440 by 2560 that is 1353.6 / 1.78 + 50 =
// 810.4, times 1.2 = 972.5, or about 0.38 of the height.
float CVemora::NativeHeightFraction() const {
  float w = 0, h = 0;
  if (UIMain::inst && UIMain::inst->mainRect) {
    const engine::Vec2 size = UIMain::inst->mainRect->Size();
    w = size.x;
    h = size.y;
  }
  // Also catches NaN, and keeps a zero height from reaching the division below.
  if (!(w > 0) || !(h > 0)) {
    // Before the interface is laid out: the reference screen.
    w = 1440;
    h = 2560;
  }
  return ((w * 0.94f / 1.78f) + 50) * 1.2f / h;
}

void CVemora::LoadNativeAd() {
  // The width must stay equal to the 0.94 that NativeHeightFraction works with, or the ad's height
  // no longer fits its width.
  LoadNative(0.94, NativeHeightFraction());
}

void CVemora::ShowNativeAd() {
  LogAttribution("native_shouldshow_adjust");
  if (!IsAvailableNative()) return;
  nativeIsShowed = true;
  // 0.03 is half of what a width of 0.94 leaves free, which centres the ad. The vertical position
  // leaves exactly the ad's height below it, about 0.62 on the 1440 by 2560 screen.
  ShowNative(0.03, 1.0 - NativeHeightFraction());
}

void CVemora::HideNative() {
  if (AdsManager* ads = Bridge()) ads->HideNative();
}

// Does nothing until ShowNativeAd has shown an ad. After hiding, it loads again at once so that
// another ad can be ready for the next ShowNativeAd.
void CVemora::HideShownNative() {
  CVemora* ads = instance;
  if (!ads || !ads->nativeIsShowed) return;
  ads->HideNative();
  ads->LoadNativeAd();
}

bool CVemora::IsAvailableNative() {
  AdsManager* ads = Bridge();
  return ads && ads->IsAvailableNative();
}

void CVemora::LoadNative(double width, double height) {
  if (AdsManager* ads = Bridge()) ads->LoadNative(width, height);
}

void CVemora::ShowNative(double x, double y) {
  if (AdsManager* ads = Bridge()) ads->ShowNative(x, y);
}

void CVemora::LoadSplash() {
  LogAttribution("splash_request", false);
  if (AdsManager* ads = Bridge()) ads->LoadSplash(false);
}

// ---- Channel and activity calls ----

std::string CVemora::GetChannelName() {
  // Kept once it is known. An empty answer is not kept, so the next call asks again.
  if (!_GetChannelName.empty()) return _GetChannelName;
  _GetChannelName = ORBSDK::CommonUtils::GetChannelName("CHANNEL_NAME");
  return _GetChannelName;
}

void CVemora::SetChannel(const std::string& channel) {
  if (AndroidMain) AndroidMain->Call("setChannel", {channel});
}

std::string CVemora::checkStore(const std::string& fixShops) {
  return AndroidMain ? AndroidMain->Call("checkStore", {fixShops}).AsString() : std::string();
}

bool CVemora::startShop(const std::string& shopPckName) {
  if (AndroidMain) AndroidMain->Call("startShop", {shopPckName});
  return true;
}

// Without an activity the answer is 0.
int32_t CVemora::isWxInstall() {
  return AndroidMain ? static_cast<int32_t>(AndroidMain->Call("checkWXInstall").AsLong()) : 0;
}

// ---- Impressions, eCPM bookkeeping, restriction and attribution steps ----

namespace {

constexpr const char* kOddClicksHint = "操作异常!";
constexpr const char* kRestrictedTip = "由于异常操作，该账户已被限制";
constexpr std::chrono::minutes kShortBlock{30};
constexpr std::chrono::hours kLongBlock{12};

// A list of the configuration that the loader keeps its own copy of (the record's without one).
template <class T>
const T& Held(T XMLRoot::*held, const T configJson::*own) {
  return XMLRoot::inst ? XMLRoot::inst->*held : Config().*own;
}

// Entry i of a list of comma lists, read as numbers (none: empty).
std::vector<double> NumbersAt(const std::vector<std::string>& lists, size_t i) {
  if (i >= lists.size()) return {};
  // An entry that can't be read as numbers counts as empty, so the checks see no thresholds for
  // that band.
  return EcpmRules::Numbers(lists[i]).value_or(std::vector<double>());
}

// Event j of entry i of a list of comma lists of event names ("" when there is none).
std::string EventAt(const std::vector<std::string>& lists, size_t i, int j) {
  // A negative level has to stop here: cast to size_t, -1 would become a huge index.
  if (i >= lists.size() || j < 0) return "";
  const std::vector<std::string> names = EcpmRules::Parts(lists[i], ',');
  return static_cast<size_t>(j) < names.size() ? names[static_cast<size_t>(j)] : "";
}

// Where each format's impressions are counted and what analytics calls it.
struct FormatCount {
  const char* adtype;
  int32_t UserDataStorage::*counter;
  const char* name;
};
// The first text must match the impression record's adtype and the last one is what gets reported;
// they can differ, as with "splash" and "launch". Rewarded impressions have no row because
// ImpressionDataCallback handles them before the loop.
constexpr FormatCount kFormatCounts[] = {
    {"inter", &UserDataStorage::intersEcpmUploadTimes, "int"},
    {"banner", &UserDataStorage::bannerEcpmUploadTimes, "banner"},
    {"native", &UserDataStorage::nativeEcpmUploadTimes, "native"},
    {"splash", &UserDataStorage::splashEcpmUploadTimes, "launch"},
    {"interspage", &UserDataStorage::intersPageEcpmUploadTimes, "inters_page"},
};

// "Ecpm_show" with the eCPM, or "Ecpm_null" for an impression that came without one.
void ReportEcpm(const std::string& type, const std::string& ecpm) {
  if (!CAnalytics::inst) return;
  if (ecpm.empty())
    CAnalytics::inst->OnEcpmNull(type);
  else
    CAnalytics::inst->OnAdShowCallBack(type, EcpmRules::EcpmValue(ecpm));
}

}  // namespace

// Keeps the raw text before parsing it, because CheckUserEcpmRisk and RewardImpressionDataCallback
// parse it again when the reward is paid. A rewarded impression just sets rewardEcpm here, which
// RequestReward needs to size the packet; the other formats are counted at once, and a format
// without a table row is ignored.
void CVemora::ImpressionDataCallback(const std::string& data) {
  impressionData = data;
  ORBSDK::AdImpressionData record;
  if (!ORBSDK::AdImpressionData::FromJson(data, record)) {
    spdlog::warn("impression record that is not a JSON object ignored");
    return;
  }
  if (record.adtype == "reward") {
    // The rest of a rewarded impression is booked when its reward is paid.
    rewardEcpm = record.ecpm;
    return;
  }
  for (const FormatCount& format : kFormatCounts) {
    if (record.adtype != format.adtype) continue;
    // Raised in memory only; the record's next save writes it.
    if (UserDataStorage* storage = UserDataStorage::inst) storage->*format.counter += 1;
    ReportEcpm(format.name, record.ecpm);
    return;
  }
}

void CVemora::RewardImpressionDataCallback(const std::string& data) {
  if (data.empty()) return;
  UserDataStorage* record = UserDataStorage::inst;
  ORBSDK::AdImpressionData impression;
  if (!record || !ORBSDK::AdImpressionData::FromJson(data, impression)) return;
  // The text is the last impression of whatever format. If another format's record came in after
  // the video's, the rewarded steps are skipped and the record is merely saved.
  const bool rewarded = impression.adtype == "reward";
  const std::string& ecpm = impression.ecpm;
  if (rewarded) {
    record->rewardEcpmUploadTimes += 1;
    ReportEcpm("reward", ecpm);
    rewardEcpm = ecpm;
    // The order inside these calls counts too: each updates the player's record first and then
    // sends the reports that read the new value.
    CalculateUserLTV(ecpm);
    SaveUserEcpmLastThree(ecpm);
    SetEcpmMoreTimes(ecpm);
    LogEcpmReports(EcpmRules::EcpmValue(ecpm));
    if (NetworkManager::inst)
      NetworkManager::inst->UploadUserAdInfo(impression.instanceID, ecpm,
                                             record->userRewardClickNum);
  }
  record->SaveUserContentsToNetwork();

  // The first rewarded eCPMs: the running average of the first three is uploaded as the
  // player's first eCPM, the fourth is only kept, and the fifth uploads the average of all five.
  if (record->hasUploadEcpmvalue || !rewarded) return;
  // The eCPMs are kept as one text joined by underscores. With "12_8" stored and 10 coming in, n
  // is 3, the average 10 is uploaded as the first eCPM and "12_8_10" is stored.
  std::vector<std::string> values = EcpmRules::Parts(record->ecpmValue, '_');
  // A missing eCPM takes a place as 0, so it counts towards the five and lowers the average.
  values.push_back(ecpm.empty() ? "0" : ecpm);
  const size_t n = values.size();
  const double average = EcpmRules::AverageOfEcpms(values);
  if (n < 4 && NetworkManager::inst) NetworkManager::inst->OnUploadUserFirstRewardEcpm(average);
  if (n <= 4) {
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : "_") + v;
    record->ecpmValue = joined;
    record->SaveUserContentsToNetwork();
    return;
  }
  // Set and saved before the upload, so later rewards stop at the check above and the five-video
  // average goes out at most once.
  record->hasUploadEcpmvalue = true;
  record->SaveUserContentsToNetwork();
  if (NetworkManager::inst) NetworkManager::inst->OnUploadUserEcpm(average);
}

// Adds one video's earnings to the player's lifetime value. An empty or unreadable eCPM leaves the
// value alone and sends no reports.
void CVemora::CalculateUserLTV(const std::string& ecpmValue) {
  UserDataStorage* record = UserDataStorage::inst;
  if (ecpmValue.empty() || !record) return;
  const std::optional<Decimal> ecpm = Decimal::Parse(ecpmValue);
  if (!ecpm) {
    spdlog::warn("lifetime value: eCPM {} is no decimal number", ecpmValue);
    return;
  }
  // eCPM × 6.5 / 1000: the yuan one paid video earns, exact for eCPMs of up to six decimals
  // (finer ones round at the value's tenth place).
  static constexpr Decimal kYuanPerEcpm = Decimal::FromUnits(Decimal::kUnitsPerOne / 10000 * 65);
  // The factor is 0.0065, so an eCPM of 20 adds 0.13 yuan. The sum is decimal because a binary one
  // would drift over many small additions and could miss a threshold. LogLtvReports reads the new
  // total, so the addition has to come first.
  record->userLtvValue += *ecpm * kYuanPerEcpm;
  record->SaveUserContentsToNetwork();
  LogLtvReports();
}

// The order matters. The new eCPM must be in the last three before UploadAttributionToServer
// averages them, and the impression count must be raised before LogAdjustIPU_ECPMConfig, which
// takes it as this impression's number, starting at 1.
void CVemora::SaveUserEcpmLastThree(const std::string& ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  record->userEcpmLastThree = EcpmRules::LastThreeWith(record->userEcpmLastThree, ecpm);
  record->userIPURewardNum += 1;
  LogAdjustIPU_ECPMConfig(ecpm);
  UploadAttributionToServer();
  record->SaveUserContentsToNetwork();
}

void CVemora::SetEcpmMoreTimes(const std::string& ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  const double x = EcpmRules::EcpmValue(ecpm);
  if (!record || x < 5) return;
  // The counters are cumulative: an eCPM of 16 raises those for 5, 6, 10 and 15 but not those for
  // 20 and 30.
  record->ecpmMore5 += 1;
  if (x >= 6) record->ecpmMore6 += 1;
  if (x >= 10) record->ecpmMore10 += 1;
  if (x >= 15) record->ecpmMore15 += 1;
  if (x >= 20) record->ecpmMore20 += 1;
  if (x >= 30) record->ecpmMore30 += 1;
  record->SaveUserContentsToNetwork();
}

double CVemora::GetEcpmLastThreeAverage() {
  return EcpmRules::LastThreeAverage(
      UserDataStorage::inst ? UserDataStorage::inst->userEcpmLastThree : std::string());
}

void CVemora::UploadAttributionToServer() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record || record->userEcpmLastThree.empty()) return;
  double average = GetEcpmLastThreeAverage();
  // Tested before the deduction below, so an average that the deduction lowers still goes on to
  // the code lookup.
  if (average <= -100) return;
  // Players whose network channel is in this list are rated lower: with a deduction of 5, an
  // average of 20 is looked up as 15.
  const std::vector<std::string>& organic = Held(&XMLRoot::freeChannel, &configJson::freeChannel);
  if (UserData::inst && std::find(organic.begin(), organic.end(),
                                  UserData::inst->userNetworkChannel.get()) != organic.end())
    average -= Config().organicUsersEcpmImpairment;
  const std::string code = EcpmRules::AttributionCode(
      average, Held(&XMLRoot::ecpmConmparedValues, &configJson::ecpmComparedValues),
      Held(&XMLRoot::attributionCodes, &configJson::attributionCode));
  // An empty code sends nothing, so the server and the activity keep what they had.
  if (code.empty()) return;
  if (NetworkManager::inst) NetworkManager::inst->UploadUserAttrCode(code);
  SetChannel(code);
}

void CVemora::ClickRewardCallBack() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  // Added before the test for clicks, so today's average covers videos without a click as well.
  record->todayTotalEcpm += EcpmRules::EcpmValue(rewardEcpm);
  // Without clicks on this video the click rate is not checked, even if the day's totals are high.
  if (rewardClickNum <= 0) return;
  record->userRewardClickNum += rewardClickNum;
  record->todayRewardClickNum += rewardClickNum;
  record->SaveUserContentsToNetwork();
  record->SaveTemporaryToServer();

  if (CAnalytics::inst)
    CAnalytics::inst->OnRewardClick(GetAdShowPosition(static_cast<int32_t>(adType)));
  if (CAnalytics::inst) CAnalytics::inst->OnLogAdjustRewardClick(record->userRewardClickNum);
  // Sends one event for each click, not one for each video.
  for (int32_t i = 0; i < rewardClickNum; ++i) ReYunWith("event_6", "reward_click");

  const configJson& config = Config();
  // The test on today's videos also keeps the two divisions below from dividing by zero.
  if (!config.shouldCheckClick || record->todayWatchVideo <= 0) return;
  // The band of today's average eCPM; from the last bound on there is none.
  const std::vector<double> bands =
      EcpmRules::Numbers(config.ecpmAboutClick_throughRate).value_or(std::vector<double>());
  // With a total eCPM of 60 over 4 videos today, the average looked up is 15.
  const std::optional<size_t> band =
      EcpmRules::Band(record->todayTotalEcpm / record->todayWatchVideo, bands);
  if (!band) return;
  const std::vector<double> minClicks =
      EcpmRules::Numbers(config.checkClickNum).value_or(std::vector<double>());
  // A band without a minimum is not checked, and below the minimum the rate is not judged, since a
  // few clicks on few videos would give a high rate by chance.
  if (*band >= minClicks.size() || record->todayRewardClickNum < minClicks[*band]) return;

  // Clicks per hundred videos, which can pass 100 because one video can be clicked several times:
  // 6 clicks on 4 videos give 150.
  const float rate = static_cast<float>(record->todayRewardClickNum) /
                     static_cast<float>(record->todayWatchVideo) * 100.f;
  const int level = EcpmRules::ClickLevel(
      rate, NumbersAt(Held(&XMLRoot::click_throughRate, &configJson::click_throughRate), *band));
  if (level < 0) return;
  // The levels grow stricter: a hint, a block of 30 minutes, one of 12 hours, and the restricted
  // account. One video gets one level.
  if (level == 0) UITextHint::ShowHint(kOddClicksHint);
  if (level == 1) BlockRewardVideos(kShortBlock);
  if (level == 2) BlockRewardVideos(kLongBlock);
  if (level == 3) RestrictAccount();
  // The event is picked by band and level. A missing name comes back empty, and SetThinkTrackEvent
  // then sends nothing.
  Analytics::SetThinkTrackEvent(
      EventAt(Held(&XMLRoot::clickThinkEvents, &configJson::clickThinkEvents), *band, level));
}

// Looks for the same ad instance coming back time after time at a high eCPM, and answers long runs
// with a block or a restricted account.
void CVemora::CheckUserEcpmRisk() {
  UserDataStorage* record = UserDataStorage::inst;
  if (impressionData.empty() || !record) return;
  // The last impression received, whatever its format.
  ORBSDK::AdImpressionData impression;
  ORBSDK::AdImpressionData::FromJson(impressionData, impression);
  const double x = EcpmRules::EcpmValue(impression.ecpm);
  const configJson& config = Config();
  const std::vector<double> bands =
      EcpmRules::Numbers(config.riskAboutEcpm).value_or(std::vector<double>());
  // An impression below the first bound neither lengthens nor ends the current run.
  if (bands.empty() || x < bands.front()) return;
  // An eCPM from the last bound on (it is capped there) falls in no band.
  const std::optional<size_t> band = EcpmRules::Band(x, bands);

  // Counts a run of equal ids: A, A, B gives 1, 2, 1. This goes on with the check switched off or
  // the eCPM above the last band, so the run is right when a later impression is judged.
  if (impression.instanceID == record->preAdInstanceID) {
    record->adInstanceIDEqualsTimes += 1;
  } else {
    record->preAdInstanceID = impression.instanceID;
    record->adInstanceIDEqualsTimes = 1;
  }
  if (!config.shouldCheckEcpm || !band) return;

  const int level = EcpmRules::RepeatLevel(
      record->adInstanceIDEqualsTimes,
      NumbersAt(Held(&XMLRoot::continuousNum, &configJson::continuousNum), *band));
  if (level < 0) return;
  // There is no hint level here, so level 0 already blocks for 30 minutes, unlike in
  // ClickRewardCallBack.
  if (level == 0) BlockRewardVideos(kShortBlock);
  if (level == 1) BlockRewardVideos(kLongBlock);
  if (level == 2) RestrictAccount();
  Analytics::SetThinkTrackEvent(
      EventAt(Held(&XMLRoot::ecpmThinkEvents, &configJson::ecpmThinkEvents), *band, level));
}

// Negative once the block has run out, and 0 without a record, so callers treat zero or less as
// free. The cast drops fractions, which means that a last half second no longer blocks.
std::chrono::seconds CVemora::RewardRestrictionLeft() const {
  if (!UserDataStorage::inst) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(
      CFunc::ObjToDateTime(UserDataStorage::inst->blockExpirationTime) - Fun::GetServerDate());
}

// Takes the time from the same source as RewardRestrictionLeft, so the two agree. The new end
// replaces the stored one: when both checks block after one video, the later one, from
// CheckUserEcpmRisk, stands. The caller has to save the record.
void CVemora::BlockRewardVideos(std::chrono::seconds length) {
  if (UserDataStorage* record = UserDataStorage::inst)
    record->blockExpirationTime = CFunc::DateTime2Str(Fun::GetServerDate() + length);
}

// Sets the flag before the tip whose callback quits the app, so the restriction does not depend on
// the player's answer. The caller has to save the record.
void CVemora::RestrictAccount() {
  if (UserDataStorage* record = UserDataStorage::inst) record->isBlackListUser = true;
  TipsUI::ShowTips(kRestrictedTip, false, [] {
    if (engine::App* app = engine::App::Current()) app->Quit();
  });
}

// ---- Attribution ----

namespace {

// A count of a configuration list; nothing for a part that is not a whole 32-bit number.
std::optional<int32_t> CountOf(const std::string& part) {
  const std::optional<std::vector<double>> n = EcpmRules::Numbers(part);
  if (!n || n->size() != 1) return std::nullopt;
  const double v = n->front();
  // The range is tested before the cast, as converting a double that does not fit an int32_t is
  // undefined. NaN fails the first comparison and infinity the range, so neither gets through; "3"
  // gives 3 and "2.5" gives nothing.
  if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The first two values of a comma list: a count and an eCPM threshold, the threshold read as a
// count too when whole is set. Nothing when the list is short or a value is no such number
// (further values are not read).
struct CountAndEcpm {
  int32_t count = 0;
  double ecpm = 0;
};
// "3,20" gives a count of 3 and a threshold of 20 either way; "3,20.5" is refused with wholeEcpm
// and gives 20.5 without it.
std::optional<CountAndEcpm> CountAndEcpmOf(const std::string& list, bool wholeEcpm) {
  const std::vector<std::string> parts = EcpmRules::Parts(list, ',');
  if (parts.size() < 2) return std::nullopt;
  const std::optional<int32_t> count = CountOf(parts[0]);
  if (!count) return std::nullopt;
  if (wholeEcpm) {
    const std::optional<int32_t> ecpm = CountOf(parts[1]);
    if (!ecpm) return std::nullopt;
    return CountAndEcpm{*count, static_cast<double>(*ecpm)};
  }
  const std::optional<std::vector<double>> ecpm = EcpmRules::Numbers(parts[1]);
  if (!ecpm || ecpm->size() != 1) return std::nullopt;
  return CountAndEcpm{*count, ecpm->front()};
}

// A single-precision setting as the decimal it is written as (0.15, not 0.1500000059604645).
Decimal DecimalOf(float value) {
  // Without the short form, a total of exactly 0.15 would fall below a threshold of 0.15, because
  // the float nearest to it is slightly larger.
  return Decimal::FromDouble(JsonFields::ShortestNumber(value)).value_or(Decimal());
}

// A whole number of the build settings, given as a number or as its text (0 otherwise).
int64_t SettingInt64(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (!value.is_string()) return 0;
  const std::string& text = value.get_ref<const std::string&>();
  int64_t n = 0;
  // The whole text has to be one number that fits: "12a" and a value beyond 64 bits both give 0.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

// The ten rules of rewarded impressions from an eCPM: the setting, the player's counter and
// the flag that ends the rule.
struct EcpmCountRule {
  std::string configJson::*setting;
  int32_t UserDataStorage::*counter;
  OnlyOnceKey flag;
};
// Rule k reports under the number k + 1, so the row order is part of the event names and the last
// row is a special case in LogAdjustIPU_ECPMConfig. Append or reorder with care.
constexpr EcpmCountRule kEcpmCountRules[] = {
    {&configJson::rewardEcpm_AB1, &UserDataStorage::rewardEcpm_AB1, OnlyOnceKey::rewardEcpm_AB1},
    {&configJson::rewardEcpm_AB2, &UserDataStorage::rewardEcpm_AB2, OnlyOnceKey::rewardEcpm_AB2},
    {&configJson::rewardEcpm_AB3, &UserDataStorage::rewardEcpm_AB3, OnlyOnceKey::rewardEcpm_AB3},
    {&configJson::rewardEcpm_AB4, &UserDataStorage::rewardEcpm_AB4, OnlyOnceKey::rewardEcpm_AB4},
    {&configJson::rewardEcpm_AB5, &UserDataStorage::rewardEcpm_AB5, OnlyOnceKey::rewardEcpm_AB5},
    {&configJson::rewardEcpm_AB6, &UserDataStorage::rewardEcpm_AB6, OnlyOnceKey::rewardEcpm_AB6},
    {&configJson::rewardEcpm_AB7, &UserDataStorage::rewardEcpm_AB7, OnlyOnceKey::rewardEcpm_AB7},
    {&configJson::rewardEcpm_AB8, &UserDataStorage::rewardEcpm_AB8, OnlyOnceKey::rewardEcpm_AB8},
    {&configJson::rewardEcpm_AB9, &UserDataStorage::rewardEcpm_AB9, OnlyOnceKey::rewardEcpm_AB9},
    {&configJson::rewardEcpm_AB10, &UserDataStorage::rewardEcpm_AB10, OnlyOnceKey::rewardEcpm_AB10},
};

constexpr float kLaunchWait = 7;
constexpr float kReyunIdRetry = 1;

}  // namespace

void CVemora::LogEcpmReports(double ecpm) {
  if (CAnalytics::inst) CAnalytics::inst->OnLogAdjustRewardEcpm(ecpm);
  const configJson& config = Config();
  // The two thresholds are tested separately for each rewarded video, so a high eCPM sends both
  // events, and sends them again next time.
  if (ecpm >= JsonFields::ShortestNumber(config.ecpmXX)) LogAttribution("ecpmXX_adjust");
  if (ecpm >= JsonFields::ShortestNumber(config.ecpmYY)) LogAttribution("ecpmYY_adjust");
}

void CVemora::LogLtvReports() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  // Already includes the current video, since CalculateUserLTV adds it before calling.
  const Decimal value = record->userLtvValue;
  if (CAnalytics::inst) {
    CAnalytics::inst->OnLogAdjustLTV(value);
    CAnalytics::inst->OnLogAdjustLtvToThink(value);
  }
  const configJson& config = Config();
  // Both sides are decimals, so a value that lands exactly on the threshold reaches it.
  CAnalytics::LogAdjustOnce(OnlyOnceKey::ltvXX, value >= DecimalOf(config.ltvXX), "ltvXX_adjust");
  CAnalytics::LogAdjustOnce(OnlyOnceKey::ltvYY, value >= DecimalOf(config.ltvYY), "ltvYY_adjust");
}

// Checks one rewarded impression against three kinds of configured rule. It relies on
// SaveUserEcpmLastThree having raised userIPURewardNum, so n is 1 for the first impression. A
// setting that can't be read switches its rule off and leaves the others working.
void CVemora::LogAdjustIPU_ECPMConfig(const std::string& ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  const double x = EcpmRules::EcpmValue(ecpm);
  const int32_t n = record->userIPURewardNum;
  const configJson& config = Config();

  // Among the first R impressions, those from eCPM E; at the R-th, C of them report.
  const std::vector<std::string> ipu = EcpmRules::Parts(config.IpuEcpmTimes, ',');
  // With "5,20,3", impressions 1 to 5 are watched and those of eCPM 20 or more are counted. At the
  // fifth the event goes out if at least 3 were counted, and from the sixth on the rule is over.
  const std::optional<CountAndEcpm> re = CountAndEcpmOf(config.IpuEcpmTimes, true);
  const std::optional<int32_t> c = ipu.size() >= 3 ? CountOf(ipu[2]) : std::nullopt;
  if (re && c && re->count >= n) {
    if (x >= re->ecpm) {
      record->ecpmMoreConfig += 1;
      record->SaveUserContentsToNetwork();
    }
    if (n == re->count && record->ecpmMoreConfig >= *c) LogAttribution("IPUX&ecpm>=Y_adjust");
  }

  // At the M-th impression, an average of the first M from N reports; the same with A and B.
  auto average = [&](const std::string& setting, double UserDataStorage::*sum, const char* name) {
    const std::optional<CountAndEcpm> mn = CountAndEcpmOf(setting, true);
    // Once n has passed M the sum stays fixed and the rule is done.
    if (!mn || mn->count < n) return;
    record->*sum += x;
    record->SaveUserContentsToNetwork();
    // Judged at the M-th impression alone, so it reports at most once. With "4,15" and eCPMs of
    // 10, 20, 10 and 24 the average is 64 / 4 = 16, and the event is sent.
    if (n == mn->count && record->*sum / mn->count >= mn->ecpm) LogAttribution(name);
  };
  average(config.IpuM_EcpmN_TimesL, &UserDataStorage::ipuEcpmMN, "IPUM&ecpm>=N_adjust");
  average(config.IpuA_EcpmB_Times, &UserDataStorage::ipuEcpmAB, "IPUA&ecpm>=B_adjust");

  // Rule k reports once, when A impressions have reached eCPM B.
  for (size_t k = 0; k < std::size(kEcpmCountRules); ++k) {
    const EcpmCountRule& rule = kEcpmCountRules[k];
    if (OnlyOnce::get(rule.flag)) continue;
    const std::optional<CountAndEcpm> ab = CountAndEcpmOf(config.*rule.setting, false);
    // Impressions below B are passed over without resetting the count: with "3,20.5", the eCPMs
    // 21, 25, 19 and 30 fulfil the rule at the fourth.
    if (!ab || x < ab->ecpm) continue;
    record->*rule.counter += 1;
    record->SaveUserContentsToNetwork();
    if (record->*rule.counter < ab->count) continue;
    const std::string number = std::to_string(k + 1);
    LogAttribution("rewardEcpm_AB" + number, false);
    // Ends the rule for good; without the flag each later impression of eCPM B would report again,
    // as the counter is past A by then.
    OnlyOnce::set(rule.flag);
    // The tenth rule sends just the attribution event; the analytics event named for it is sent by
    // LogReyunKeyBehavoir.
    if (k + 1 < std::size(kEcpmCountRules)) {
      Analytics::LogReYunEvent("event_12");
      Analytics::SetThinkTrackEvent("rewardA" + number + "&ecpm≥B" + number);
    }
  }
}

void CVemora::LogReyunKeyBehavoir(double ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  const configJson& config = Config();
  // Watches the first keyBehavoirRewardNum videos and ends early once a band is fulfilled.
  // rewardFinish has already counted the current video, so that last video is still included.
  if (!record || record->userKeyBehavoirCompleted ||
      config.keyBehavoirRewardNum < record->totalWatchVideo)
    return;
  const std::optional<std::vector<double>> bounds =
      EcpmRules::Numbers(config.keyBehavoirEcpmvalues);
  const std::optional<std::vector<double>> needs = EcpmRules::Numbers(config.keyBehavoirNeedTimes);
  // Every band needs its count.
  if (!bounds || !needs || bounds->size() < 2 || needs->size() < bounds->size() - 1) return;

  // The counts kept so far (one 0 a band at first; a band the stored list lacks counts from 0).
  userKeyBehavoirNums.clear();
  // A stored count that can't be read starts again from 0 and does not shift the counts after it.
  for (const std::string& part : EcpmRules::Parts(record->userKeyBehavoirNums, ','))
    userKeyBehavoirNums.push_back(CountOf(part).value_or(0));
  // Gives every band a count, since there are at least as many needs as bands, so the indexing in
  // the loop stays in range.
  if (userKeyBehavoirNums.size() < needs->size()) userKeyBehavoirNums.resize(needs->size(), 0);

  const std::vector<std::string> events = EcpmRules::Parts(config.keyBehavoirThinkEvents, ',');
  const size_t bands = bounds->size() - 1;
  for (size_t i = 0; i < bands; ++i) {
    // Both bounds belong to the band: an eCPM on a shared bound counts in both.
    if (ecpm < (*bounds)[i] || ecpm > (*bounds)[i + 1]) continue;
    // With the bounds 0, 10, 30 and the counts "1,0", an eCPM of 12 stores "1,1", while 10 is in
    // both bands and stores "2,1" unless the first band is fulfilled on the way.
    userKeyBehavoirNums[i] += 1;
    std::string joined;
    for (int32_t count : userKeyBehavoirNums)
      joined += (joined.empty() ? "" : ",") + std::to_string(count);
    record->userKeyBehavoirNums = joined;
    record->SaveUserContentsToNetwork();
    // An unfulfilled band leads on to the next one, which may share the bound this eCPM lies on.
    if (userKeyBehavoirNums[i] < (*needs)[i]) continue;
    ReYunWith("event_12", "rewardA10&ecpm≥B10");
    // Set after the save above, so it relies on the save that rewardFinish makes afterwards.
    record->userKeyBehavoirCompleted = true;
    Analytics::SetThinkTrackEvent(i < events.size() ? events[i] : "");
    return;
  }
}

void CVemora::InitAdjustByEcpmAndRewardTimes() {
  UserDataStorage* record = UserDataStorage::inst;
  // The SDKs are started once for each controller; after that the bands are no longer looked at.
  if (inited || !record) return;
  const configJson& config = Config();
  // The first band strictly around the eCPM (single precision, as the bounds).
  const float a = static_cast<float>(EcpmRules::EcpmValue(rewardEcpm));
  const std::vector<double> bounds =
      EcpmRules::Numbers(config.activationEcpm).value_or(std::vector<double>());
  const std::vector<std::string> needs = EcpmRules::Parts(config.activationNeedTimes, ',');
  std::optional<size_t> band;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    // Both bounds are excluded here, unlike in LogReyunKeyBehavoir: with the bounds 0, 10, 30, an
    // eCPM of 12 is in the second band and one of exactly 10 in none.
    if (!(static_cast<float>(bounds[i]) < a && a < static_cast<float>(bounds[i + 1]))) continue;
    // A band without its count is no band.
    if (std::optional<int32_t> need = i < needs.size() ? CountOf(needs[i]) : std::nullopt) {
      // Kept in the record, so a later video whose eCPM falls in no band is measured against the
      // last need that was found.
      record->activationNeedTimes = *need;
      band = i;
    }
    break;
  }
  // With a need of 2, the second video starts the SDKs, because rewardFinish has already counted
  // it.
  if (record->totalWatchVideo < record->activationNeedTimes) return;
  InitThird();
  if (band) {
    const std::vector<std::string> events = EcpmRules::Parts(config.activationThinkEvents, ',');
    Analytics::SetThinkTrackEvent(*band < events.size() ? events[*band] : "");
  }
}

// Sets the flag before the work begins, then starts the SDKs. ReYun has to be started before the
// routine, which keeps asking it for its id.
void CVemora::InitThird() {
  inited = true;
  Brightwell::BwAnalytics::InitBwAnalytics("Sunvale", GetApp().SettingString("bwAnalyticsAppKey"),
                                           GetApp().SettingString("bwAnalyticsServerUrl"));
  Analytics::InitReYunSDK(GetApp().SettingString("reyunAppKey"), GetChannelName());
  StartRoutine(ReyunIdStep());
}

// Waits, reports the launch when a splash was shown, and then asks for the id once a second,
// without a limit, until there is one. The singletons are read after the waits and not held across
// them, as they may have changed meanwhile.
engine::Routine CVemora::ReyunIdStep() {
  co_await engine::WaitSeconds(kLaunchWait);
  if (hasShowSplash) ReYunWith("event_8", "launch");
  std::string id = Analytics::GetReyunID();
  while (id.empty()) {
    co_await engine::WaitSeconds(kReyunIdRetry);
    id = Analytics::GetReyunID();
  }
  // An id the player already has is never replaced, but the current one is uploaded below in
  // either case.
  if (UserDataStorage* record = UserDataStorage::inst; record && record->userUniqueID.empty()) {
    record->userUniqueID = id;
    if (UserData::inst) UserData::inst->adID = id;
    record->SaveUserContentsToNetwork();
  }
  if (NetworkManager::inst) NetworkManager::inst->UploadUserAdid(id, "reyun");
}

void CVemora::initAdjust(const std::string& iwhere) {
  // Runs once for each controller; iwhere only tells the log which caller came first.
  if (initAdjuestd) return;
  initAdjuestd = true;
  Fun::Log("initAdjust " + iwhere);
  const nlohmann::json& settings = GetApp().Settings();
  // Anything but an object is replaced by an empty one, because value throws on other JSON types.
  // Without settings the token is then empty and the numbers are 0.
  const nlohmann::json adjust = settings.contains("adjust") && settings.at("adjust").is_object()
                                    ? settings.at("adjust")
                                    : nlohmann::json::object();
  // The channel's tracker code; a channel the table does not name has none.
  std::string tracker;
  if (auto trackers = adjust.find("channelTrackers");
      trackers != adjust.end() && trackers->is_object())
    if (auto it = trackers->find(GetChannelName()); it != trackers->end() && it->is_string())
      tracker = it->get<std::string>();
  int64_t parts[4] = {0, 0, 0, 0};
  // A part that is absent, or that is not a whole number, stays or becomes 0, and entries after
  // the fourth are ignored.
  if (auto secret = adjust.find("secretParts"); secret != adjust.end() && secret->is_array())
    for (size_t i = 0; i < 4 && i < secret->size(); ++i) parts[i] = SettingInt64((*secret)[i]);
  // appToken must be text when it is present, as value throws on another type; secretId may be a
  // number or text.
  Adjust::InitAdjustWithDeepConversion(adjust.value("appToken", std::string()),
                                       SettingInt64(adjust.value("secretId", nlohmann::json())),
                                       parts[0], parts[1], parts[2], parts[3], true, tracker);
}

void CVemora::Day2Retention(int32_t days) {
  // Reacts to a day count of exactly 1, so a player who first returns after two days sends
  // nothing.
  if (days == 1) CAnalytics::LogAdjustOnce(OnlyOnceKey::day2Retention, true, "remain_adjust");
}
