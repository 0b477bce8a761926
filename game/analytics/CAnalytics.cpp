#include "game/analytics/CAnalytics.h"

#include "engine/App.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"

CAnalytics* CAnalytics::inst = nullptr;

void CAnalytics::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void CAnalytics::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void CAnalytics::WriteSingleAttrib(const std::string& key, const nlohmann::json& data) {
  userProperties.emplace_back(key, data);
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
  calls.emplace_back("OnWithDrawSuccess", nlohmann::json{{"index", index}, {"amount", amount}});
}

void CAnalytics::OnUserWithdrawSucceed(int32_t frequency) {
  calls.emplace_back("OnUserWithdrawSucceed", nlohmann::json{{"frequency", frequency}});
}

void CAnalytics::OnSwipeVerificationSucceed() {
  calls.emplace_back("OnSwipeVerificationSucceed", nlohmann::json::object());
}

void CAnalytics::OnLogAdjustUserLevel(int32_t level) {
  calls.emplace_back("OnLogAdjustUserLevel", nlohmann::json{{"level", level}});
}

void CAnalytics::OnClickWechatLogin() {
  calls.emplace_back("click_wechat_login", nlohmann::json::object());
}

void CAnalytics::OnLoginSucceed() {
  calls.emplace_back("login_succeed", nlohmann::json::object());
}

void CAnalytics::OnLoginFail(const std::string& reason) {
  calls.emplace_back("login_fail", nlohmann::json{{"reason", reason}});
}

void CAnalytics::OnSettingClick() {
  calls.emplace_back("setting_click", nlohmann::json::object());
}

void CAnalytics::OnSettingClose() {
  calls.emplace_back("setting_close", nlohmann::json::object());
}

void CAnalytics::OnVibratorStateChange(int32_t vibratorState) {
  WriteSingleAttrib("vibrator_state", vibratorState);
}
