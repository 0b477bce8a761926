// The game's analytics vocabulary: the user properties and events it reports. A component of
// the start-up object, reached through inst.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

class CAnalytics : public engine::Component {
 public:
  static CAnalytics* inst;

  void Awake() override;

  // Called by the start-up before the first event: starts with nothing recorded.
  void InitAnalytic();
  // "NewPlayer": a new player's first start.
  void isNewPlayer();
  // Adds one user property and sends it at once.
  void WriteSingleAttrib(const std::string& key, const nlohmann::json& data);
  // "loading_days": the login day count of the legacy user record.
  void OnLoadingDays();
  // "music_state" and "sound_state": a switch of the settings panel changed (1 on, 0 off).
  void OnMusicStateChange(int32_t musicState);
  void OnSoundStateChange(int32_t soundState);

  // A step of the app's start ("load_main_scene", "load_resource", "load_game_json" ...).
  void AppStartEvent(const std::string& step);
  // The remote configuration failed to load: "AppLoadErrEvent" with the step and the whole
  // seconds since the app started.
  void AppLoadErrEvent(const std::string& step);

  // The start steps and the load-error events given so far, in order; sending them on is the
  // job of the analytics client.
  std::vector<std::string> appStartSteps;
  std::vector<nlohmann::json> appLoadErrors;

  // User properties of the balance, the total withdrawn, the piggy-bank takes, the packets
  // granted and the withdrawals on record.
  void UserAmountNum();
  void UserTotalWithdrawNum(float total);
  void UserPiggyGetNum();
  void OnUsePacket();
  void UserTotalWithdrawFrequency(int32_t total);
  // Events: a withdrawal succeeded (option, yuan x 10000), the withdrawal-count milestones, a
  // passed captcha, a won level's attribution.
  void OnWithDrawSuccess(int32_t index, int32_t amount);
  void OnUserWithdrawSucceed(int32_t frequency);
  void OnSwipeVerificationSucceed();
  void OnLogAdjustUserLevel(int32_t level);

  // Login screen and settings panel events: "click_wechat_login", "login_succeed",
  // "login_fail" (with its reason), "setting_click", "setting_close"; the user property
  // "vibrator_state" (1 on, 0 off).
  void OnClickWechatLogin();
  void OnLoginSucceed();
  void OnLoginFail(const std::string& reason);
  void OnSettingClick();
  void OnSettingClose();
  void OnVibratorStateChange(int32_t vibratorState);

  // ---- Level flow and game screen ----
  // "firstreach_homepage" / "reach_homepage" with the seconds since the app started.
  void OnReachHomeList(double timeconsuming);
  void OnReachHome(double timeconsuming);
  // "link_start" (level, first_begin) and "link_complete" (level, duration).
  void OnLevelStartEvent(int32_t level, int32_t firstBegin);
  void OnLevelComplete(int32_t level, int32_t duration);
  // User property "level_start" (the restart button sends 0).
  void OnLevelStart(int32_t level);
  // Buttons of the game screen, without properties.
  void OnWithdrawClick();
  void OnDailyCheckInClick();
  void OnPiggyClick();

  // ---- Red packets and ads (position names) ----
  void OnRewardRequest(const std::string& position);
  void OnReawrdRequestFrist(const std::string& position);
  void OnRewardShow(const std::string& position);
  void OnInterstitialRequest(const std::string& position);
  void OnInterstitialShow(const std::string& position);
  void OnInterstitialClick(const std::string& position);
  void OnIntersPageRequest(const std::string& position);
  void OnIntersPageShow(const std::string& position);
  void OnIntersPageClick(const std::string& position);
  void OnPacketGet(const std::string& position);
  void OnPacketOpen(const std::string& position);
  // result = coupons x 10000.
  void OnPacketGot(const std::string& position, int32_t result);
  void OnPacketClose(const std::string& position);
  // User properties "reward_frequency" and "interstitial_frequency" from the record's counters.
  void OnTotalWatchRewardFrequency();
  void OnInterstitialFrequency();

  // ---- Start-up ----
  // First start: user properties "first_open_time", "network", "install_version" and the event
  // "first_open_time".
  void OnFirstOpen();
  void OnFirstAppOpen();
  void OnNetwork();
  void OnInstallVersion();
  // Every start of the main interface: "current_version", "game_start", "last_login".
  void CurrentVersion();
  void OnGameStart();
  void LastLogin();
  // "dayloginavg", "daylink", "logintime" when the main screen shows after loading.
  void SendUserDay();
  // "app_end" with the last place of the player when the app goes to the background.
  void OnAppEnd(const std::string& endPosition);
  // The user snapshot sent at every save.
  void SendUserAtSave();
  // The play-time attribution step with the seconds played (with the attribution events).
  void OnLogAdjustUserPlayTime(float timer);

  // The journals below are kept for the tests to read while the Java bridge records its calls
  // (everything in them has gone to the analytics bridge already); a long run (the desktop
  // game) switches recording off.
  // The user properties given so far, in order; sending them on to the analytics bridge is
  // the job of the analytics client.
  std::vector<std::pair<std::string, nlohmann::json>> userProperties;
  // The event calls made so far (name and arguments), in order, until the analytics client
  // sends them.
  std::vector<std::pair<std::string, nlohmann::json>> calls;

 private:
  // Adds a call to the journal (when it is kept).
  void Note(const std::string& name, nlohmann::json args);
  // Records an event and sends it to the analytics bridge (without a map when it has no
  // properties).
  void Event(const std::string& name, nlohmann::ordered_json props);
};
