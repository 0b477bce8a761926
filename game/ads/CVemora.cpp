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
#include "game/ads/EcpmRules.h"
#include "game/ads/InterstitialType.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/config/globalData.h"
#include "game/player/UserData.h"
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

  const std::chrono::seconds left = RewardRestrictionLeft();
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

  const double ecpm = EcpmRules::EcpmValue(rewardEcpm);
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
  return EcpmRules::Numbers(lists[i]).value_or(std::vector<double>());
}

// Event j of entry i of a list of comma lists of event names ("" when there is none).
std::string EventAt(const std::vector<std::string>& lists, size_t i, int j) {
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
  const bool rewarded = impression.adtype == "reward";
  const std::string& ecpm = impression.ecpm;
  if (rewarded) {
    record->rewardEcpmUploadTimes += 1;
    ReportEcpm("reward", ecpm);
    rewardEcpm = ecpm;
    CalculateUserLTV(ecpm);
    SaveUserEcpmLastThree(ecpm);
    SetEcpmMoreTimes(ecpm);
    // The eCPM attribution reports of the paid video go here: the band report
    // (CAnalytics::OnLogAdjustRewardEcpm) and the ecpmXX / ecpmYY thresholds.
    if (NetworkManager::inst)
      NetworkManager::inst->UploadUserAdInfo(impression.instanceID, ecpm,
                                             record->userRewardClickNum);
  }
  record->SaveUserContentsToNetwork();

  // The first rewarded eCPMs: the running average of the first three is uploaded as the
  // player's first eCPM, the fourth is only kept, and the fifth uploads the average of all five.
  if (record->hasUploadEcpmvalue || !rewarded) return;
  std::vector<std::string> values = EcpmRules::Parts(record->ecpmValue, '_');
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
  record->hasUploadEcpmvalue = true;
  record->SaveUserContentsToNetwork();
  if (NetworkManager::inst) NetworkManager::inst->OnUploadUserEcpm(average);
}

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
  record->userLtvValue += *ecpm * kYuanPerEcpm;
  record->SaveUserContentsToNetwork();
  // The lifetime-value reports go here: the milestones (CAnalytics::OnLogAdjustLTV and
  // OnLogAdjustLtvToThink with userLtvValue) and the ltvXX / ltvYY thresholds.
}

void CVemora::SaveUserEcpmLastThree(const std::string& ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  record->userEcpmLastThree = EcpmRules::LastThreeWith(record->userEcpmLastThree, ecpm);
  record->userIPURewardNum += 1;
  // The per-user eCPM thresholds of this impression go here (LogAdjustIPU_ECPMConfig(ecpm)).
  UploadAttributionToServer();
  record->SaveUserContentsToNetwork();
}

void CVemora::SetEcpmMoreTimes(const std::string& ecpm) {
  UserDataStorage* record = UserDataStorage::inst;
  const double x = EcpmRules::EcpmValue(ecpm);
  if (!record || x < 5) return;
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
  if (average <= -100) return;
  const std::vector<std::string>& organic = Held(&XMLRoot::freeChannel, &configJson::freeChannel);
  if (UserData::inst && std::find(organic.begin(), organic.end(),
                                  UserData::inst->userNetworkChannel.get()) != organic.end())
    average -= Config().organicUsersEcpmImpairment;
  const std::string code = EcpmRules::AttributionCode(
      average, Held(&XMLRoot::ecpmConmparedValues, &configJson::ecpmComparedValues),
      Held(&XMLRoot::attributionCodes, &configJson::attributionCode));
  if (code.empty()) return;
  if (NetworkManager::inst) NetworkManager::inst->UploadUserAttrCode(code);
  SetChannel(code);
}

void CVemora::ClickRewardCallBack() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  record->todayTotalEcpm += EcpmRules::EcpmValue(rewardEcpm);
  if (rewardClickNum <= 0) return;
  record->userRewardClickNum += rewardClickNum;
  record->todayRewardClickNum += rewardClickNum;
  record->SaveUserContentsToNetwork();
  record->SaveTemporaryToServer();

  if (CAnalytics::inst)
    CAnalytics::inst->OnRewardClick(GetAdShowPosition(static_cast<int32_t>(adType)));
  // The click attribution report goes here (CAnalytics::OnLogAdjustRewardClick with
  // userRewardClickNum).
  for (int32_t i = 0; i < rewardClickNum; ++i) ReYunWith("event_6", "reward_click");

  const configJson& config = Config();
  if (!config.shouldCheckClick || record->todayWatchVideo <= 0) return;
  // The band of today's average eCPM; from the last bound on there is none.
  const std::vector<double> bands =
      EcpmRules::Numbers(config.ecpmAboutClick_throughRate).value_or(std::vector<double>());
  const std::optional<size_t> band =
      EcpmRules::Band(record->todayTotalEcpm / record->todayWatchVideo, bands);
  if (!band) return;
  const std::vector<double> minClicks =
      EcpmRules::Numbers(config.checkClickNum).value_or(std::vector<double>());
  if (*band >= minClicks.size() || record->todayRewardClickNum < minClicks[*band]) return;

  const float rate = static_cast<float>(record->todayRewardClickNum) /
                     static_cast<float>(record->todayWatchVideo) * 100.f;
  const int level = EcpmRules::ClickLevel(
      rate, NumbersAt(Held(&XMLRoot::click_throughRate, &configJson::click_throughRate), *band));
  if (level < 0) return;
  if (level == 0) UITextHint::ShowHint(kOddClicksHint);
  if (level == 1) BlockRewardVideos(kShortBlock);
  if (level == 2) BlockRewardVideos(kLongBlock);
  if (level == 3) RestrictAccount();
  Analytics::SetThinkTrackEvent(
      EventAt(Held(&XMLRoot::clickThinkEvents, &configJson::clickThinkEvents), *band, level));
}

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
  if (bands.empty() || x < bands.front()) return;
  // An eCPM from the last bound on (it is capped there) falls in no band.
  const std::optional<size_t> band = EcpmRules::Band(x, bands);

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
  if (level == 0) BlockRewardVideos(kShortBlock);
  if (level == 1) BlockRewardVideos(kLongBlock);
  if (level == 2) RestrictAccount();
  Analytics::SetThinkTrackEvent(
      EventAt(Held(&XMLRoot::ecpmThinkEvents, &configJson::ecpmThinkEvents), *band, level));
}

std::chrono::seconds CVemora::RewardRestrictionLeft() const {
  if (!UserDataStorage::inst) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(
      CFunc::ObjToDateTime(UserDataStorage::inst->blockExpirationTime) - Fun::GetServerDate());
}

void CVemora::BlockRewardVideos(std::chrono::seconds length) {
  if (UserDataStorage* record = UserDataStorage::inst)
    record->blockExpirationTime = CFunc::DateTime2Str(Fun::GetServerDate() + length);
}

void CVemora::RestrictAccount() {
  if (UserDataStorage* record = UserDataStorage::inst) record->isBlackListUser = true;
  TipsUI::ShowTips(kRestrictedTip, false, [] {
    if (engine::App* app = engine::App::Current()) app->Quit();
  });
}

// The steps below are called where the reward step runs them. Until the attribution milestones
// are built, they do nothing.
void CVemora::InitAdjustByEcpmAndRewardTimes() {}
void CVemora::LogReyunKeyBehavoir(double) {}

// Only marks the SDKs as started for now: the second analytics bridge, ReYun and the id step
// are started here once the attribution events are built.
void CVemora::InitThird() {
  inited = true;
}
