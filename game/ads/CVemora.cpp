#include "game/ads/CVemora.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdImpressionData.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Analytics.h"
#include "game/ads/AndroidManager.h"
#include "game/ads/CommonUtils.h"
#include "game/ads/InterstitialType.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/configJson.h"
#include "game/config/globalData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

CVemora* CVemora::instance = nullptr;

namespace {

using ORBSDK::AdsManager;
using ORBSDK::Analytics;

constexpr const char* kNoVideoHint = "无广告可观看，请稍后再试。";
constexpr const char* kPacketSizeHint = "网络异常，请重新尝试";
constexpr const char* kFalseUserTip = "网络异常,请稍后重试!";

AdsManager* Bridge() {
  return AdsManager::instance;
}

const configJson& Config() {
  static const configJson defaults;
  return configJson::inst ? *configJson::inst : defaults;
}

// A ReYun event with the analytics event that goes with it.
void ReYunWith(const char* reyun, const char* analytics) {
  Analytics::LogReYunEvent(reyun);
  Analytics::SetThinkTrackEvent(analytics);
}

// The eCPM text as a number; 0 when empty or unreadable.
double EcpmValue(const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

// "账户限制中，还剩{0}时{1}分{2}秒" for the time left.
std::string RestrictionHint(std::chrono::seconds left) {
  const long long total = left.count();
  return "账户限制中，还剩" + std::to_string(total / 3600) + "时" +
         std::to_string(total / 60 % 60) + "分" + std::to_string(total % 60) + "秒";
}

}  // namespace

void CVemora::Awake() {
  if (!RegisterInstance(instance, InstanceRule::KeepFirst)) return;
  RegisterInstance(ABData::channelSource, static_cast<ABData::ChannelSource*>(this));
  // The local store's owner lives on the root object, which the start-up builds.
  AndroidMain = ORBSDK::AndroidManager::currentlyActivity();
  globalData::lang = "zh";
  RegisterMessage("ReachabilityCallback",
                  [](const std::string& st) { Fun::Log("ReachabilityCallback " + st); });
  RegisterMessage("LoginSucceeded", [](const std::string&) { Fun::Log("LoginSucceeded"); });
  RegisterMessage("LoginFailed", [](const std::string& st) { Fun::Log("LoginFailed " + st); });
  RegisterMessage("dologin", [](const std::string&) {});
}

void CVemora::Start() {
  if (instance == this) Subscribe();
}

void CVemora::Subscribe() {
  AdsManager* ads = Bridge();
  if (!ads) {
    spdlog::error("ad controller: no ad bridge to subscribe to");
    return;
  }
  // Handlers reach the controller through instance, so a bridge that outlives it calls nothing.
  auto log = [](const char* what) { return [what] { Fun::Log(what); }; };
  ads->onGetAdvertismentID = {[](const std::string& id) { Fun::Log("advertising id " + id); }};
  ads->onBannerImpression.push_back([] {
    Fun::Log("banner impression");
    if (instance && instance->onBannerShowCallback) instance->onBannerShowCallback();
  });
  ads->onBannerLoadedFailed.push_back(log("banner failed"));
  ads->onBannerClick.push_back(log("banner click"));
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
  ads->onRewardClick.push_back([] {
    if (instance) instance->rewardClickNum += 1;
  });
  ads->onRewardInterrupt.push_back([] {
    UIMain::RemovePlace("reward");
    if (instance) instance->hasLogFirstRewardShouldShow = false;
  });
  ads->onRewardPlayError.push_back([] {
    if (instance) instance->hasLogFirstRewardShouldShow = false;
  });
  ads->onRewardComplete.push_back(log("reward complete"));
  ads->onRewardSecretKeyCallback.push_back([](const std::string& stid) {
    if (instance) instance->RewardFinishWithVerification(stid);
  });
  ads->onImpressionDataCallback.push_back([](const std::string& data) {
    if (instance) instance->ImpressionDataCallback(data);
  });
}

void CVemora::LogAttribution(const std::string& name, bool mirror) {
  std::string token;
  if (engine::App* app = engine::App::Current()) {
    const nlohmann::json& settings = app->Settings();
    auto adjust = settings.find("adjust");
    if (adjust != settings.end() && adjust->is_object()) {
      auto tokens = adjust->find("eventTokens");
      if (tokens != adjust->end() && tokens->is_object()) {
        auto it = tokens->find(name);
        if (it != tokens->end() && it->is_string()) token = it->get<std::string>();
      }
    }
  }
  Analytics::LogAdjustEvent(token);
  if (mirror) Analytics::SetThinkTrackEvent(name);
}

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
  if (!hasLogFirstRewardShouldShow) {
    if (CAnalytics::inst) CAnalytics::inst->OnReawrdRequestFrist(adtype);
    LogAttribution("reward1shouldshow_adjust");
    ReYunWith("event_3", "reward1shouldshow");
    hasLogFirstRewardShouldShow = true;
  }
  LogAttribution("rewardshouldshow_adjust");
  ReYunWith("event_2", "rewardshouldshow");

  const std::optional<AdType> parsed = ParseAdType(adtype);
  if (!parsed) {
    spdlog::warn("rewarded video asked for an unknown ad type {}", adtype);
    return false;
  }
  adType = *parsed;
  rewardClickNum = 0;

  std::chrono::seconds left{0};
  if (UserDataStorage* record = UserDataStorage::inst) {
    left = std::chrono::duration_cast<std::chrono::seconds>(
        CFunc::ObjToDateTime(record->blockExpirationTime) - Fun::GetServerDate());
  }
  AdsManager* ads = Bridge();
  const bool ready = ads && ads->IsAvailableRewardVideo();
  if (ready && left.count() <= 0) {
    OnHideBanner();
    if (UIMain::inst) UIMain::inst->endPos.push_back("reward");
    ads->ShowRewardVideo("sc_" + adtype);
    return true;
  }
  UITextHint::ShowHint(left.count() > 0 ? RestrictionHint(left) : std::string(kNoVideoHint));
  return false;
}

void CVemora::RewardFinishWithVerification(const std::string& stid) {
  AdsManager* ads = Bridge();
  if (Config().shouldCheckUser && !(ads && ads->IsValidUser())) {
    TipsUI::ShowTips(kFalseUserTip, true, nullptr);
    Analytics::SetThinkTrackEvent("false_user");
    return;
  }
  RequestReward(stid);
}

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
  if (!(num > 0)) {
    UITextHint::ShowHint(kPacketSizeHint);
    return;
  }
  if (!NetworkManager::inst) {
    spdlog::error("reward packet: no network manager");
    return;
  }
  NetworkManager::inst->AddRedPacketToUserV2(num, stid);
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->SetLoadingMask(true);
}

void CVemora::rewardFinish() {
  Fun::Log("reward finished, type " + std::to_string(rewardType));
  const std::string position = GetAdShowPosition(static_cast<int32_t>(adType));
  ReYunWith("event_1", "reward");
  if (CAnalytics::inst) CAnalytics::inst->OnRewardShow(position);

  const double ecpm = EcpmValue(rewardEcpm);
  if (ecpm < 10)
    ReYunWith("event_9", "ecpm＜10");
  else if (ecpm < 30)
    ReYunWith("event_10", "ecpm【10,30）");
  else
    ReYunWith("event_11", "ecpm≥30");

  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->SetLoadingMask(false);

  UserDataStorage* record = UserDataStorage::inst;
  switch (adType) {
    case AdType::Task:
      if (record) {
        record->totalTaskGetNum += 1;
        record->SaveUserContentsToNetwork();
      }
      // The task screen is told here (TaskUI::OnReceivedTask) once it has its claims.
      break;
    case AdType::Daily:
      // The check-in screen refreshes here (DailyUI::RefreshDailyUI) once it has its days.
      break;
    case AdType::Achieve:
      if (record) {
        record->totalAchieveGetNum += 1;
        record->SaveUserContentsToNetwork();
      }
      // The task screen is told here (TaskUI::OnReceivedAchieve) once it has its claims.
      break;
    default:
      break;
  }
  if (record) {
    record->todayWatchVideo += 1;
    record->totalWatchVideo += 1;
  }

  InitAdjustByEcpmAndRewardTimes();
  ClickRewardCallBack();
  CheckUserEcpmRisk();
  RewardImpressionDataCallback(impressionData);
  LogReyunKeyBehavoir(ecpm);

  if (record) {
    record->SaveUserContentsToNetwork();
    record->SaveTemporaryToServer();
  }
  if (CAnalytics::inst) CAnalytics::inst->OnTotalWatchRewardFrequency();
  // The reward-count attribution (CAnalytics::OnLogAdjustRewardNumReport with totalWatchVideo)
  // is sent here once the attribution events are in.

  adType = AdType::None;
  rewardEcpm.clear();
}

// ---- Interstitials, banner, native ad ----

bool CVemora::OnShowInterstitial(const std::string& name) {
  if (!ParseInterstitialType(name)) {
    spdlog::warn("interstitial asked for an unknown type {}", name);
    return false;
  }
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
  intersPagePos = scene;
  if (!IsAvailableIntersPage()) return false;
  OnHideBanner();
  ReYunWith("event_7", "newinterstitial");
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

float CVemora::NativeHeightFraction() const {
  float w = 0, h = 0;
  if (UIMain::inst && UIMain::inst->mainRect) {
    const engine::Vec2 size = UIMain::inst->mainRect->Size();
    w = size.x;
    h = size.y;
  }
  if (!(w > 0) || !(h > 0)) {
    // Before the interface is laid out: the reference screen.
    w = 1440;
    h = 2560;
  }
  return ((w * 0.94f / 1.78f) + 50) * 1.2f / h;
}

void CVemora::LoadNativeAd() {
  LoadNative(0.94, NativeHeightFraction());
}

void CVemora::ShowNativeAd() {
  LogAttribution("native_shouldshow_adjust");
  if (!IsAvailableNative()) return;
  nativeIsShowed = true;
  ShowNative(0.03, 1.0 - NativeHeightFraction());
}

void CVemora::HideNative() {
  if (AdsManager* ads = Bridge()) ads->HideNative();
}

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

int32_t CVemora::isWxInstall() {
  return AndroidMain ? static_cast<int32_t>(AndroidMain->Call("checkWXInstall").AsLong()) : 0;
}

// ---- Impressions, eCPM bookkeeping, restriction and attribution steps ----

void CVemora::ImpressionDataCallback(const std::string& data) {
  impressionData = data;
  ORBSDK::AdImpressionData record;
  if (!ORBSDK::AdImpressionData::FromJson(data, record)) {
    spdlog::warn("impression record that is not a JSON object ignored");
    return;
  }
  if (record.adtype == "reward") {
    rewardEcpm = record.ecpm;
    return;
  }
  // The per-format impression counts and their eCPM events come with the eCPM bookkeeping.
}

// The steps below are called where the reward step runs them. Until the eCPM bookkeeping, the
// account restriction and the attribution milestones are built, they do nothing.
void CVemora::InitAdjustByEcpmAndRewardTimes() {}
void CVemora::ClickRewardCallBack() {}
void CVemora::CheckUserEcpmRisk() {}
void CVemora::RewardImpressionDataCallback(const std::string&) {}
void CVemora::LogReyunKeyBehavoir(double) {}

// Only marks the SDKs as started for now: the second analytics bridge, ReYun and the id step
// are started here once the attribution events are built.
void CVemora::InitThird() {
  inited = true;
}
