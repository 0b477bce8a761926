#include "game/analytics/CAnalytics.h"

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "game/ads/Analytics.h"
#include "game/ads/CommonUtils.h"
#include "game/player/ABData.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

CAnalytics* CAnalytics::inst = nullptr;
namespace {

// Without a Java side yet nothing has switched recording off.
bool KeepJournal() {
  return !bridge::java::JavaEnv::instance || bridge::java::JavaEnv::instance->Recording();
}

}  // namespace

void CAnalytics::Note(const std::string& name, nlohmann::json args) {
  if (KeepJournal()) calls.emplace_back(name, std::move(args));
}

void CAnalytics::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

void CAnalytics::WriteSingleAttrib(const std::string& key, const nlohmann::json& data) {
  if (KeepJournal()) userProperties.emplace_back(key, data);
  nlohmann::ordered_json dict;
  dict[key] = data;
  ORBSDK::Analytics::SetThinkUser(dict);
}

namespace {

// The server date in the form the analytics user properties carry.
std::string ServerDateText() {
  return CFunc::DateTime2Str(Fun::GetServerDate());
}

}  // namespace

void CAnalytics::Event(const std::string& name, nlohmann::ordered_json props) {
  if (props.empty()) {
    Note(name, nlohmann::json::object());
    ORBSDK::Analytics::SetThinkTrackEvent(name);
  } else {
    Note(name, nlohmann::json(props));
    ORBSDK::Analytics::SetThinkTrackEvent(name, props);
  }
}

void CAnalytics::OnReachHomeList(double timeconsuming) {
  Event("firstreach_homepage", {{"timeconsuming", timeconsuming}});
}
void CAnalytics::OnReachHome(double timeconsuming) {
  Event("reach_homepage", {{"timeconsuming", timeconsuming}});
}
void CAnalytics::OnLevelStartEvent(int32_t level, int32_t firstBegin) {
  nlohmann::ordered_json props;
  props["level"] = level;
  props["first_begin"] = firstBegin;
  Event("link_start", props);
}
void CAnalytics::OnLevelComplete(int32_t level, int32_t duration) {
  nlohmann::ordered_json props;
  props["level"] = level;
  props["duration"] = duration;
  Event("link_complete", props);
}
void CAnalytics::OnLevelStart(int32_t level) {
  WriteSingleAttrib("level_start", level);
}
void CAnalytics::OnWithdrawClick() {
  Event("withdraw_click", {});
}
void CAnalytics::OnDailyCheckInClick() {
  Event("checkin_click", {});
}
void CAnalytics::OnPiggyClick() {
  Event("piggy_click", {});
}

void CAnalytics::OnRewardRequest(const std::string& position) {
  Event("reward_request", {{"position", position}});
}
void CAnalytics::OnReawrdRequestFrist(const std::string& position) {
  Event("reward1_request", {{"position", position}});
}
void CAnalytics::OnRewardShow(const std::string& position) {
  nlohmann::ordered_json props;
  props["position"] = position;
  props["first_begin"] = 1;
  Event("reward_show", props);
}
void CAnalytics::OnInterstitialRequest(const std::string& position) {
  Event("interstitial_request", {{"position", position}});
}
void CAnalytics::OnInterstitialShow(const std::string& position) {
  Event("interstitial_show", {{"position", position}});
}
void CAnalytics::OnInterstitialClick(const std::string& position) {
  Event("interstitial_click", {{"position", position}});
}
void CAnalytics::OnIntersPageRequest(const std::string& position) {
  Event("newinterstitial_request", {{"position", position}});
}
void CAnalytics::OnIntersPageShow(const std::string& position) {
  Event("newinterstitial_show", {{"position", position}});
}
void CAnalytics::OnIntersPageClick(const std::string& position) {
  Event("newinterstitial_click", {{"position", position}});
}
void CAnalytics::OnPacketGet(const std::string& position) {
  Event("packet_get", {{"position", position}});
}
void CAnalytics::OnPacketOpen(const std::string& position) {
  Event("packet_open", {{"position", position}});
}
void CAnalytics::OnPacketGot(const std::string& position, int32_t result) {
  nlohmann::ordered_json props;
  props["position"] = position;
  props["result"] = result;
  Event("packet_got", props);
}
void CAnalytics::OnPacketClose(const std::string& position) {
  Event("packet_close", {{"position", position}});
}
void CAnalytics::OnTotalWatchRewardFrequency() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("reward_frequency", UserDataStorage::inst->totalWatchVideo);
}
void CAnalytics::OnInterstitialFrequency() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("interstitial_frequency", UserDataStorage::inst->totalInterstitialNum);
}

void CAnalytics::OnFirstOpen() {
  WriteSingleAttrib("first_open_time", ServerDateText());
}
void CAnalytics::OnFirstAppOpen() {
  Event("first_open_time", {});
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
void CAnalytics::OnGameStart() {
  Event("game_start", {});
}
void CAnalytics::LastLogin() {
  WriteSingleAttrib("last_login", ServerDateText());
}
void CAnalytics::SendUserDay() {
  WriteSingleAttrib("dayloginavg", 1.0f);
  WriteSingleAttrib("daylink", UserData::inst ? UserData::inst->logindaylink.get() : 1);
  WriteSingleAttrib("logintime", ServerDateText());
}
void CAnalytics::OnAppEnd(const std::string& endPosition) {
  Event("app_end", {{"end_position", endPosition}});
}
void CAnalytics::SendUserAtSave() {
  // The profile snapshot of every save is built by the analytics client; nothing goes out
  // from here yet.
}
void CAnalytics::isNewPlayer() {
  Event("NewPlayer", {{"idata", 1}});
}
void CAnalytics::InitAnalytic() {
  calls.clear();
  userProperties.clear();
}
void CAnalytics::OnLogAdjustUserPlayTime(float timer) {
  // Only recorded: the play-time milestone is sent with the attribution events.
  Note("OnLogAdjustUserPlayTime", nlohmann::json{{"timer", timer}});
}

void CAnalytics::OnLoadingDays() {
  if (!UserData::inst) return;
  WriteSingleAttrib("loading_days", UserData::inst->logindaycount.get());
}

void CAnalytics::OnMusicStateChange(int32_t musicState) {
  WriteSingleAttrib("music_state", musicState);
}

void CAnalytics::OnSoundStateChange(int32_t soundState) {
  WriteSingleAttrib("sound_state", soundState);
}

void CAnalytics::AppStartEvent(const std::string& step) {
  appStartSteps.push_back(step);
}

void CAnalytics::AppLoadErrEvent(const std::string& step) {
  appLoadErrors.push_back({{"stype", step}, {"timesec", static_cast<int32_t>(GetApp().Time())}});
}

void CAnalytics::UserAmountNum() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("withdraw_lefttimes", UserDataStorage::inst->userAmount);
}

void CAnalytics::UserTotalWithdrawNum(float total) {
  WriteSingleAttrib("withdraw_totalmoney", total);
}

void CAnalytics::UserPiggyGetNum() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("piggygot_totaltimes", UserDataStorage::inst->totalPiggyGetNum);
}

void CAnalytics::OnUsePacket() {
  if (UserDataStorage::inst)
    WriteSingleAttrib("use_packet", UserDataStorage::inst->totalPacketGetSucceedNum);
}

void CAnalytics::UserTotalWithdrawFrequency(int32_t total) {
  WriteSingleAttrib("withdraw_totaltimes", total);
}

void CAnalytics::OnWithDrawSuccess(int32_t index, int32_t amount) {
  Note("OnWithDrawSuccess", nlohmann::json{{"index", index}, {"amount", amount}});
}

void CAnalytics::OnUserWithdrawSucceed(int32_t frequency) {
  Note("OnUserWithdrawSucceed", nlohmann::json{{"frequency", frequency}});
}

void CAnalytics::OnSwipeVerificationSucceed() {
  Note("OnSwipeVerificationSucceed", nlohmann::json::object());
}

void CAnalytics::OnLogAdjustUserLevel(int32_t level) {
  Note("OnLogAdjustUserLevel", nlohmann::json{{"level", level}});
}

void CAnalytics::OnClickWechatLogin() {
  Event("click_wechat_login", {});
}

void CAnalytics::OnLoginSucceed() {
  Event("login_succeed", {});
}

void CAnalytics::OnLoginFail(const std::string& reason) {
  Event("login_fail", {{"reason", reason}});
}

void CAnalytics::OnSettingClick() {
  Event("setting_click", {});
}

void CAnalytics::OnSettingClose() {
  Event("setting_close", {});
}

void CAnalytics::OnVibratorStateChange(int32_t vibratorState) {
  WriteSingleAttrib("vibrator_state", vibratorState);
}
