#include "game/analytics/CAnalytics.h"

#include <spdlog/spdlog.h>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "game/ads/Analytics.h"
#include "game/ads/CommonUtils.h"
#include "game/player/ABData.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "game/util/JsonFields.h"

CAnalytics* CAnalytics::inst = nullptr;

namespace {

// Without a Java side yet nothing has switched recording off.
bool KeepJournal() {
  return !bridge::java::JavaEnv::instance || bridge::java::JavaEnv::instance->Recording();
}

// The server date in the form the analytics user properties carry.
std::string ServerDateText() {
  return CFunc::DateTime2Str(Fun::GetServerDate());
}

// A single-precision value as the number it reads as (0.3, not 0.30000001192092896).
nlohmann::json Single(float v) {
  return JsonFields::ShortestNumber(v);
}

}  // namespace

void CAnalytics::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

// ---- the machinery ----

void CAnalytics::InitAnalytic() {
  lumoDataDict.clear();
  lumoUserDataDict = nlohmann::ordered_json::object();
  eNumDesDic.clear();
  calls.clear();
  userProperties.clear();
}

const std::string& CAnalytics::AcceptedType(AnalyticKey key) {
  auto it = eNumDesDic.find(key);
  if (it == eNumDesDic.end()) it = eNumDesDic.emplace(key, AnalyticKeyType(key)).first;
  return it->second;
}

void CAnalytics::AddChecked(AnalyticKey key, nlohmann::ordered_json value, const char* valueType) {
  const std::string& accepted = AcceptedType(key);
  if (accepted != valueType) {
    spdlog::error("====汇报数据类型不匹配。。{} = {}:({}!={})", AnalyticKeyName(key),
                  value.is_string() ? value.get<std::string>() : value.dump(), accepted, valueType);
    return;
  }
  lumoDataDict[key] = std::move(value);
}

void CAnalytics::WriteAnalytic(const std::string& analyticType) {
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  for (auto& [key, value] : lumoDataDict) props[AnalyticKeyName(key)] = std::move(value);
  lumoDataDict.clear();
  Note(analyticType, nlohmann::json(props));
  ORBSDK::Analytics::SetThinkTrackEvent(analyticType, props);
}

void CAnalytics::WriteUser() {
  nlohmann::ordered_json props = std::move(lumoUserDataDict);
  lumoUserDataDict = nlohmann::ordered_json::object();
  if (KeepJournal())
    for (auto& [key, value] : props.items()) userProperties.emplace_back(key, value);
  ORBSDK::Analytics::SetThinkUser(props);
}

void CAnalytics::WriteSingleAttrib(const std::string& key, const nlohmann::json& data) {
  lumoUserDataDict[key] = data;
  WriteUser();
}

void CAnalytics::Event(const std::string& name) {
  Note(name, nlohmann::json::object());
  ORBSDK::Analytics::SetThinkTrackEvent(name);
}

void CAnalytics::Note(const std::string& name, nlohmann::json args) {
  if (KeepJournal()) calls.emplace_back(name, std::move(args));
}

// ---- events with properties ----

void CAnalytics::OnRewardRequest(const std::string& position) {
  Send("reward_request", AnalyticKey::position, position);
}
void CAnalytics::OnReawrdRequestFrist(const std::string& position) {
  Send("reward1_request", AnalyticKey::position, position);
}
void CAnalytics::OnRewardShow(const std::string& position) {
  Adds(AnalyticKey::position, position);
  Adds(AnalyticKey::first_begin, 1);
  WriteAnalytic("reward_show");
}
void CAnalytics::OnRewardClick(const std::string& position) {
  Send("reward_click", AnalyticKey::position, position);
}
void CAnalytics::OnInterstitialRequest(const std::string& position) {
  Send("interstitial_request", AnalyticKey::position, position);
}
void CAnalytics::OnInterstitialShow(const std::string& position) {
  Send("interstitial_show", AnalyticKey::position, position);
}
void CAnalytics::OnInterstitialClick(const std::string& position) {
  Send("interstitial_click", AnalyticKey::position, position);
}
void CAnalytics::OnIntersPageRequest(const std::string& position) {
  Send("newinterstitial_request", AnalyticKey::position, position);
}
void CAnalytics::OnIntersPageShow(const std::string& position) {
  Send("newinterstitial_show", AnalyticKey::position, position);
}
void CAnalytics::OnIntersPageClick(const std::string& position) {
  Send("newinterstitial_click", AnalyticKey::position, position);
}
void CAnalytics::OnAdShowCallBack(const std::string& type, double value) {
  Adds(AnalyticKey::type, type);
  Adds(AnalyticKey::value, value);
  WriteAnalytic("Ecpm_show");
}
void CAnalytics::OnEcpmNull(const std::string& type) {
  Send("Ecpm_null", AnalyticKey::type, type);
}
void CAnalytics::OnLevelStartEvent(int32_t level, int32_t firstBegin) {
  Adds(AnalyticKey::level, level);
  Adds(AnalyticKey::first_begin, firstBegin);
  WriteAnalytic("link_start");
}
void CAnalytics::OnLevelComplete(int32_t level, int32_t duration) {
  Adds(AnalyticKey::level, level);
  Adds(AnalyticKey::duration, duration);
  WriteAnalytic("link_complete");
}
void CAnalytics::OnPacketGet(const std::string& position) {
  Send("packet_get", AnalyticKey::position, position);
}
void CAnalytics::OnPacketOpen(const std::string& position) {
  Send("packet_open", AnalyticKey::position, position);
}
void CAnalytics::OnPacketGot(const std::string& position, int32_t result) {
  Adds(AnalyticKey::position, position);
  Adds(AnalyticKey::result, result);
  WriteAnalytic("packet_got");
}
void CAnalytics::OnPacketClose(const std::string& position) {
  Send("packet_close", AnalyticKey::position, position);
}
void CAnalytics::OnTaskClick(int32_t index) {
  Send("daily_task_click", AnalyticKey::index, index);
}
void CAnalytics::OnTaskGet(int32_t index) {
  Send("daily_task_get", AnalyticKey::index, index);
}
void CAnalytics::OnAchieveClick(int32_t index) {
  Send("achievement_task_click", AnalyticKey::index, index);
}
void CAnalytics::OnAchieveGet(int32_t index) {
  Send("achievement_task_get", AnalyticKey::index, index);
}
void CAnalytics::OnTaskClick(const std::string& position) {
  Send("task_click", AnalyticKey::position, position);
}
void CAnalytics::OnDailyCheckInShow(const std::string& openMode) {
  Send("checkin_show", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnDailyCheckInClick(const std::string& openMode) {
  Send("checkin_click", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnDailyCheckInDone(const std::string& openMode, int32_t days) {
  Adds(AnalyticKey::open_mode, openMode);
  Adds(AnalyticKey::days, days);
  WriteAnalytic("checkin_done");
}
void CAnalytics::OnDailyCheckInCloseClick(const std::string& openMode) {
  Send("checkin_close", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnPiggyShow(const std::string& openMode) {
  Send("piggy_show", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnPiggyClick(const std::string& openMode) {
  Send("piggy_click", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnPiggySuccess(const std::string& openMode) {
  Send("piggy_success", AnalyticKey::open_mode, openMode);
}
void CAnalytics::OnWithDrawSuccess(int32_t index, int32_t amount) {
  Adds(AnalyticKey::index, index);
  Adds(AnalyticKey::amount, amount);
  WriteAnalytic("withdraw_success");
}
void CAnalytics::OnReachHomeList(double timeconsuming) {
  Send("firstreach_homepage", AnalyticKey::timeconsuming, timeconsuming);
}
void CAnalytics::OnReachHome(double timeconsuming) {
  Send("reach_homepage", AnalyticKey::timeconsuming, timeconsuming);
}
void CAnalytics::OnLoginFail(const std::string& reason) {
  Send("login_fail", AnalyticKey::reason, reason);
}
void CAnalytics::OnAppEnd(const std::string& endPosition) {
  Send("app_end", AnalyticKey::end_position, endPosition);
}
void CAnalytics::AppLoadErrEvent(const std::string& step) {
  Adds(AnalyticKey::stype, step);
  Adds(AnalyticKey::timesec, static_cast<int32_t>(GetApp().Time()));
  WriteAnalytic("AppLoadErrEvent");
}
void CAnalytics::isNewPlayer() {
  Send("NewPlayer", AnalyticKey::idata, 1);
}

// ---- events without properties ----

void CAnalytics::OnFirstAppOpen() {
  Event("first_open_time");
}
void CAnalytics::OnGameStart() {
  Event("game_start");
}
void CAnalytics::OnWithdrawClick() {
  Event("withdraw_click");
}
void CAnalytics::OnWithdrawClose() {
  Event("withdraw_close");
}
void CAnalytics::OnSettingClick() {
  Event("setting_click");
}
void CAnalytics::OnSettingClose() {
  Event("setting_close");
}
void CAnalytics::OnTaskClose() {
  Event("task_close");
}
void CAnalytics::OnDailyCheckInClick() {
  Event("checkin_click");
}
void CAnalytics::OnPiggyClick() {
  Event("piggy_click");
}
void CAnalytics::OnPiggyClose() {
  Event("piggy_close");
}
void CAnalytics::OnClickWechatLogin() {
  Event("click_wechat_login");
}
void CAnalytics::OnLoginSucceed() {
  Event("login_succeed");
}
void CAnalytics::OnSwipeVerificationShow() {
  Event("picture_show");
}
void CAnalytics::OnSwipeVerificationSucceed() {
  Event("picture_success");
}

// ---- user properties ----

void CAnalytics::OnFirstOpen() {
  WriteSingleAttrib("first_open_time", ServerDateText());
}
void CAnalytics::OnNetwork() {
  WriteSingleAttrib("network", ABData::GetChannelName());
}
void CAnalytics::OnInstallVersion() {
  WriteSingleAttrib("install_version", ORBSDK::CommonUtils::GetVerCode());
}
void CAnalytics::CurrentVersion() {
  WriteSingleAttrib("current_version", ORBSDK::CommonUtils::GetVerCode());
}
void CAnalytics::LastLogin() {
  WriteSingleAttrib("last_login", ServerDateText());
}
void CAnalytics::OnLevelStart(int32_t level) {
  WriteSingleAttrib("level_start", level);
}
void CAnalytics::OnMusicStateChange(int32_t musicState) {
  WriteSingleAttrib("music_state", musicState);
}
void CAnalytics::OnSoundStateChange(int32_t soundState) {
  WriteSingleAttrib("sound_state", soundState);
}
void CAnalytics::OnVibratorStateChange(int32_t vibratorState) {
  WriteSingleAttrib("vibrator_state", vibratorState);
}
void CAnalytics::OnTotalWatchRewardFrequency() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("reward_frequency", UserDataStorage::inst->totalWatchVideo);
}
void CAnalytics::OnInterstitialFrequency() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("interstitial_frequency", UserDataStorage::inst->totalInterstitialNum);
}
void CAnalytics::OnUsePacket() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("use_packet", UserDataStorage::inst->totalPacketGetSucceedNum);
}
void CAnalytics::OnCheckinTimes() {
  if (UserDataStorage::inst) WriteSingleAttrib("checkin_times", UserDataStorage::inst->checkInDays);
}
void CAnalytics::UserPiggyGetNum() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("piggygot_totaltimes", UserDataStorage::inst->totalPiggyGetNum);
}
void CAnalytics::OnLoadingDays() {
  if (UserData::inst) WriteSingleAttrib("loading_days", UserData::inst->logindaycount.get());
}
void CAnalytics::UserTotalWithdrawNum(float total) {
  WriteSingleAttrib("withdraw_totalmoney", Single(total));
}
void CAnalytics::UserAmountNum() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("withdraw_lefttimes", Single(UserDataStorage::inst->userAmount));
}
void CAnalytics::UserTotalWithdrawFrequency(int32_t total) {
  WriteSingleAttrib("withdraw_totaltimes", total);
}
void CAnalytics::SendUserDay() {
  lumoUserDataDict["dayloginavg"] = Single(1.0f);
  lumoUserDataDict["daylink"] = UserData::inst ? UserData::inst->logindaylink.get() : 1;
  lumoUserDataDict["logintime"] = ServerDateText();
  WriteUser();
}

// ---- start-up ----

void CAnalytics::AppStartEvent(const std::string& step) {
  appStartSteps.push_back(step);
}

void CAnalytics::SendUserAtSave() {}

// ---- attribution milestones ----

void CAnalytics::OnUserWithdrawSucceed(int32_t frequency) {
  Note("OnUserWithdrawSucceed", nlohmann::json{{"frequency", frequency}});
}

void CAnalytics::OnLogAdjustUserLevel(int32_t level) {
  Note("OnLogAdjustUserLevel", nlohmann::json{{"level", level}});
}

void CAnalytics::OnLogAdjustUserPlayTime(float timer) {
  Note("OnLogAdjustUserPlayTime", nlohmann::json{{"timer", timer}});
}
