// The game's analytics vocabulary: one operation per thing worth counting. Each builds an event
// (typed properties in the order added) or a user-profile update and hands it to the SDK
// analytics bridge; a property of the wrong type is refused. A component of the start-up
// object, reached through inst (and as the start-up frame's analytic).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "game/analytics/AnalyticDes.h"
#include "game/analytics/AnalyticKey.h"
#include "game/player/OnlyOnceKey.h"
#include "game/util/Decimal.h"

class CAnalytics : public engine::Component {
 public:
  static CAnalytics* inst;

  void Awake() override;

  // ---- The machinery ----
  // Called by the start-up before the first event: both maps and the type cache start empty.
  void InitAnalytic();
  // Adds one property to the event being built when the value is of exactly the type the key
  // accepts; otherwise drops it with the error line. For 32-bit integers, doubles,
  // single-precision numbers and texts.
  template <class T>
  void Adds(AnalyticKey key, const T& value);
  // Sends the event being built under that name and empties it.
  void WriteAnalytic(const std::string& analyticType);
  // Sends the user properties being built and empties them.
  void WriteUser();
  // Adds one user property and sends it at once.
  void WriteSingleAttrib(const std::string& key, const nlohmann::json& data);

  // The event being built (key -> value, in the order added), the user properties being built,
  // and the accepted type of each key used so far.
  nlohmann::ordered_map<AnalyticKey, nlohmann::ordered_json> lumoDataDict;
  nlohmann::ordered_json lumoUserDataDict = nlohmann::ordered_json::object();
  std::map<AnalyticKey, std::string> eNumDesDic;

  // ---- Events with properties ----
  // Rewarded videos: asked for by a screen (packet position), the first request of an attempt
  // (ad type), paid (position of the ad type, first_begin 1), clicked.
  void OnRewardRequest(const std::string& position);
  void OnReawrdRequestFrist(const std::string& position);
  void OnRewardShow(const std::string& position);
  void OnRewardClick(const std::string& position);
  // Interstitials and interstitial pages.
  void OnInterstitialRequest(const std::string& position);
  void OnInterstitialShow(const std::string& position);
  void OnInterstitialClick(const std::string& position);
  void OnIntersPageRequest(const std::string& position);
  void OnIntersPageShow(const std::string& position);
  void OnIntersPageClick(const std::string& position);
  // Impressions: "Ecpm_show" with the format and the eCPM, "Ecpm_null" with the format.
  void OnAdShowCallBack(const std::string& type, double value);
  void OnEcpmNull(const std::string& type);
  // Levels: "link_start" (level, first_begin) and "link_complete" (level, duration).
  void OnLevelStartEvent(int32_t level, int32_t firstBegin);
  void OnLevelComplete(int32_t level, int32_t duration);
  // Red packets by position; result = coupons x 10000.
  void OnPacketGet(const std::string& position);
  void OnPacketOpen(const std::string& position);
  void OnPacketGot(const std::string& position, int32_t result);
  void OnPacketClose(const std::string& position);
  // Tasks and achievements: go-to and claim buttons (place from 1), and the tabs by position.
  void OnTaskClick(int32_t index);
  void OnTaskGet(int32_t index);
  void OnAchieveClick(int32_t index);
  void OnAchieveGet(int32_t index);
  void OnTaskClick(const std::string& position);
  // Check-in screen by how it was opened; done with the check-in days.
  void OnDailyCheckInShow(const std::string& openMode);
  void OnDailyCheckInClick(const std::string& openMode);
  void OnDailyCheckInDone(const std::string& openMode, int32_t days);
  void OnDailyCheckInCloseClick(const std::string& openMode);
  // Piggy bank by how it was opened.
  void OnPiggyShow(const std::string& openMode);
  void OnPiggyClick(const std::string& openMode);
  void OnPiggySuccess(const std::string& openMode);
  // A withdrawal succeeded: the option and the amount (yuan x 10000).
  void OnWithDrawSuccess(int32_t index, int32_t amount);
  // The home screen reached (the first time, and every time), seconds since the app started.
  void OnReachHomeList(double timeconsuming);
  void OnReachHome(double timeconsuming);
  void OnLoginFail(const std::string& reason);
  // "app_end" with the last place of the player when the app goes to the background.
  void OnAppEnd(const std::string& endPosition);
  // The remote configuration failed to load: the step and the whole seconds since the start.
  void AppLoadErrEvent(const std::string& step);
  // "NewPlayer": a new player's first start.
  void isNewPlayer();

  // ---- Events without properties ----
  void OnFirstAppOpen();              // "first_open_time"
  void OnGameStart();                 // "game_start"
  void OnWithdrawClick();             // "withdraw_click", the wallet button of the game screen
  void OnWithdrawClose();             // "withdraw_close"
  void OnSettingClick();              // "setting_click"
  void OnSettingClose();              // "setting_close"
  void OnTaskClose();                 // "task_close"
  void OnDailyCheckInClick();         // "checkin_click", the check-in button of the game screen
  void OnPiggyClick();                // "piggy_click", the piggy-bank button of the game screen
  void OnPiggyClose();                // "piggy_close"
  void OnClickWechatLogin();          // "click_wechat_login"
  void OnLoginSucceed();              // "login_succeed"
  void OnSwipeVerificationShow();     // "picture_show", the withdrawal captcha shown
  void OnSwipeVerificationSucceed();  // "picture_success", and passed

  // ---- User properties ----
  // The first start: "first_open_time" (server date), "network" (channel), "install_version".
  void OnFirstOpen();
  void OnNetwork();
  void OnInstallVersion();
  // Every start of the main interface: "current_version", "last_login".
  void CurrentVersion();
  void LastLogin();
  // "level_start" (the restart button sends 0).
  void OnLevelStart(int32_t level);
  // The switches (1 on, 0 off).
  void OnMusicStateChange(int32_t musicState);
  void OnSoundStateChange(int32_t soundState);
  void OnVibratorStateChange(int32_t vibratorState);
  // Counters of the player record: "reward_frequency", "interstitial_frequency", "use_packet",
  // "checkin_times", "piggygot_totaltimes"; of the legacy record: "loading_days".
  void OnTotalWatchRewardFrequency();
  void OnInterstitialFrequency();
  void OnUsePacket();
  void OnCheckinTimes();
  void UserPiggyGetNum();
  void OnLoadingDays();
  // The account: "withdraw_totalmoney" (total withdrawn), "withdraw_lefttimes" (the balance),
  // "withdraw_totaltimes" (withdrawals on record).
  void UserTotalWithdrawNum(float total);
  void UserAmountNum();
  void UserTotalWithdrawFrequency(int32_t total);
  // "dayloginavg", "daylink", "logintime" when the main screen shows after loading.
  void SendUserDay();

  // ---- Start-up ----
  // A step of the app's start ("load_main_scene", "load_resource", "load_game_json" ...); kept
  // in order for the start-up's own record: no event goes out for it.
  void AppStartEvent(const std::string& step);
  std::vector<std::string> appStartSteps;
  // The user snapshot of every save: nothing goes out for it.
  void SendUserAtSave();

  // ---- Attribution: Adjust events with their analytics mirrors ----
  // The Adjust event token the build settings keep under that name ("" when they keep none).
  static std::string AdjustToken(const std::string& name);
  // The Adjust event kept under that name, then the analytics event of the same name when
  // mirror (an event without a token sends only its mirror).
  static void LogAdjust(const std::string& name, bool mirror = true);
  // The same once an install: the first time condition holds; the flag keeps it from then on.
  static void LogAdjustOnce(OnlyOnceKey key, bool condition, const std::string& name,
                            bool mirror = true);

  // The milestones, each event once per install as the counters and flags it reads only grow.
  // The level just won: its numbered event on the listed levels, the level event always, the
  // level threshold (levelX) once.
  void OnLogAdjustUserLevel(int32_t level);
  // The paid rewarded videos so far: the count events of the listed counts.
  void OnLogAdjustRewardNumReport(int32_t num);
  // The clicks on paid rewarded videos so far: the numbered event of the listed counts, then
  // the click event.
  void OnLogAdjustRewardClick(int32_t num);
  // The successful withdrawals so far: the numbered event of the listed counts, then the
  // withdrawal event.
  void OnUserWithdrawSucceed(int32_t frequency);
  // The eCPM of a paid rewarded video: its band event from 5 on and the token of every eCPM
  // threshold it reaches.
  void OnLogAdjustRewardEcpm(double ecpm);
  // The lifetime value: the Adjust milestones crossed since the highest one sent
  // (userCurLogLtv), and once from 10 on one more event.
  void OnLogAdjustLTV(Decimal value);
  // The same over the analytics milestones (userCurLogLtv2), which stop at 10.
  void OnLogAdjustLtvToThink(Decimal value);
  // Seconds played: the play-time threshold (timeX) once.
  void OnLogAdjustUserPlayTime(float timer);

  // The milestone tables: the 29 Adjust milestones with the names of their tokens, and the 36
  // analytics milestones with their event names, ascending.
  static const std::vector<Decimal>& points();
  static const std::vector<std::string>& tokens();
  static const std::vector<Decimal>& points2();
  static const std::vector<std::string>& keys();

 private:
  // The type the key accepts, from the cache or its own type name (then cached).
  const std::string& AcceptedType(AnalyticKey key);
  // Adds a value of the named type, or drops it with the error line.
  void AddChecked(AnalyticKey key, nlohmann::ordered_json value, const char* valueType);
  // An event without properties: sent with no map.
  void Event(const std::string& name);
  // An event of one property.
  template <class T>
  void Send(const char* name, AnalyticKey key, const T& value) {
    Adds(key, value);
    WriteAnalytic(name);
  }
};

template <class T>
void CAnalytics::Adds(AnalyticKey key, const T& value) {
  if constexpr (std::is_same_v<T, int32_t>)
    AddChecked(key, value, AnalyticDes::Int32);
  else if constexpr (std::is_same_v<T, double>)
    AddChecked(key, value, AnalyticDes::Double);
  else if constexpr (std::is_same_v<T, float>)
    AddChecked(key, value, "Single");  // no key takes single precision: callers convert
  else if constexpr (std::is_convertible_v<T, std::string>)
    AddChecked(key, std::string(value), AnalyticDes::String);
  else
    static_assert(sizeof(T) == 0, "Adds takes 32-bit integers, doubles, floats and texts");
}
