/*
 * Reports the game's events, user properties and attribution milestones. Event properties gather
 * in lumoDataDict, checked against the type their key accepts, until WriteAnalytic sends them as
 * one event and empties the store; user properties do the same through lumoUserDataDict and
 * WriteUser. The attribution part compares counts and amounts with fixed tables and sends to
 * Adjust, to the analytics tracker or to both. What was already sent is remembered in the player
 * record and in OnlyOnce, so milestones are not repeated.
 */
#include "game/analytics/CAnalytics.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "engine/App.h"
#include "game/ads/Analytics.h"
#include "game/ads/CommonUtils.h"
#include "game/config/configJson.h"
#include "game/player/ABData.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "game/util/JsonFields.h"

CAnalytics* CAnalytics::inst = nullptr;

namespace {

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
  // KeepFirst is the rule for a second instance: the one registered first stays in inst.
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

// ---- the machinery ----

void CAnalytics::InitAnalytic() {
  // Properties gathered but not yet written are dropped here, so this must not run between adding
  // a property and writing its event.
  lumoDataDict.clear();
  lumoUserDataDict = nlohmann::ordered_json::object();
  eNumDesDic.clear();
}

const std::string& CAnalytics::AcceptedType(AnalyticKey key) {
  auto it = eNumDesDic.find(key);
  // The type name is looked up once per key and then served from eNumDesDic. InitAnalytic clears
  // that store, so the returned reference must not be held across it.
  if (it == eNumDesDic.end()) it = eNumDesDic.emplace(key, AnalyticKeyType(key)).first;
  return it->second;
}

void CAnalytics::AddChecked(AnalyticKey key, nlohmann::ordered_json value, const char* valueType) {
  const std::string& accepted = AcceptedType(key);
  // accepted is a std::string, so this compares the text and not the pointers. A mismatch loses
  // only this property: the event still goes out, without it. For example, an "Int32" value for
  // position is refused because that key accepts "String".
  if (accepted != valueType) {
    spdlog::error("====汇报数据类型不匹配。。{} = {}:({}!={})", AnalyticKeyName(key),
                  value.is_string() ? value.get<std::string>() : value.dump(), accepted, valueType);
    return;
  }
  lumoDataDict[key] = std::move(value);
}

void CAnalytics::WriteAnalytic(const std::string& analyticType) {
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  // The values are moved out, which leaves the entries hollow; the clear below removes them so
  // that the next event does not carry these keys along.
  for (auto& [key, value] : lumoDataDict) props[AnalyticKeyName(key)] = std::move(value);
  lumoDataDict.clear();
  ORBSDK::Analytics::SetThinkTrackEvent(analyticType, props);
}

void CAnalytics::WriteUser() {
  nlohmann::ordered_json props = std::move(lumoUserDataDict);
  // A moved-from JSON value is left null, so the store is made an empty object again before the
  // next property.
  lumoUserDataDict = nlohmann::ordered_json::object();
  ORBSDK::Analytics::SetThinkUser(props);
}

void CAnalytics::WriteSingleAttrib(const std::string& key, const nlohmann::json& data) {
  // Whatever already waits in lumoUserDataDict goes out together with this one property.
  lumoUserDataDict[key] = data;
  WriteUser();
}

void CAnalytics::Event(const std::string& name) {
  // Bypasses lumoDataDict, so properties waiting there are neither sent nor cleared.
  ORBSDK::Analytics::SetThinkTrackEvent(name);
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
  // The number is an int to match the Int32 that first_begin accepts; here it is a constant 1,
  // while OnLevelStartEvent passes its caller's value.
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
  // The value key accepts only "Double", so the eCPM has to stay a double on its way here.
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
// The overloads are different events: an index reports daily_task_click, a position reports
// task_click.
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
  // The cast is required, since timesec accepts only "Int32" and a floating value would be
  // refused; the fraction is cut off, so 12.9 is sent as 12.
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
// The same event name as the overload taking openMode, only without the open_mode property;
// OnPiggyClick is paired in the same way.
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
  // A user property, unlike the event of the same name that OnFirstAppOpen sends.
  WriteSingleAttrib("first_open_time", ServerDateText());
}
void CAnalytics::OnNetwork() {
  WriteSingleAttrib("network", ABData::GetChannelName());
}
void CAnalytics::OnInstallVersion() {
  // Reads the same version code as CurrentVersion, so it holds the install version only if it is
  // called at the right time; nothing here guards against a later call.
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
  // Without a player record nothing is sent, rather than a zero that would replace the user's real
  // count. The other properties read from the record follow this rule.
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
  // Single keeps the amount readable: a float put into JSON directly is widened to double and
  // would show its rounding tail.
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
  // Three properties are gathered first and sent by a single WriteUser; WriteSingleAttrib would
  // make three calls of it. Without UserData the daylink falls back to 1.
  lumoUserDataDict["dayloginavg"] = Single(1.0f);
  lumoUserDataDict["daylink"] = UserData::inst ? UserData::inst->logindaylink.get() : 1;
  lumoUserDataDict["logintime"] = ServerDateText();
  WriteUser();
}

// ---- start-up ----

void CAnalytics::AppStartEvent(const std::string& step) {
  // Only collects the step in memory; nothing is sent at this point.
  appStartSteps.push_back(step);
}

void CAnalytics::SendUserAtSave() {}

// ---- attribution ----

namespace {

// The configuration in use, or the built-in values before one is loaded.
const configJson& Config() {
  static const configJson defaults;
  // Asked anew on each call, so a configuration loaded later takes over from the defaults; the
  // reference should not be stored.
  return configJson::inst ? *configJson::inst : defaults;
}

// A decimal of whole tenths.
constexpr Decimal Tenths(int64_t n) {
  // Working in whole units keeps the milestones free of binary rounding: Tenths(25) is 2.5 and
  // Tenths(1) is 0.1, which a double cannot hold exactly.
  return Decimal::FromUnits(Decimal::kUnitsPerOne / 10 * n);
}

template <size_t N>
bool Listed(const int32_t (&list)[N], int32_t n) {
  // A match must be exact: with kLevels, 20 is found and 21 is not, so a count that jumps over a
  // listed number skips its event.
  return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

// The counts whose events are numbered; other counts send none.
constexpr int32_t kLevels[] = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  20,  30,
                               40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200};
constexpr int32_t kRewardCounts[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12,  15,  20,
                                     25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 150, 200};
constexpr int32_t kClickCounts[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 30, 40, 50};
constexpr int32_t kWithdrawCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 40, 50};
// The eCPMs whose Adjust events a paid video's eCPM sends when it reaches them.
constexpr int32_t kEcpmThresholds[] = {5,  6,  7,  8,  9,  10,  20,  30,  40,
                                       50, 60, 70, 80, 90, 100, 200, 300, 400};

// Sends each milestone above the highest one sent (highest) up to value, in ascending order,
// and raises highest to the last one sent; true when one was sent. Nothing below the first
// milestone or once the last one is sent.
bool CrossMilestones(Decimal value, Decimal& highest, const std::vector<Decimal>& points,
                     const std::function<void(size_t)>& send) {
  // points must be non-empty and ascending, as front and back stand for the lowest and highest
  // milestone.
  if (value < points.front() || highest >= points.back()) return false;
  bool sent = false;
  for (size_t i = 0; i < points.size(); ++i) {
    // With highest at 0.3 and value at 0.6, the points 0.4, 0.5 and 0.6 pass in turn; a value that
    // falls back below highest sends nothing.
    if (!(highest < points[i] && points[i] <= value)) continue;
    send(i);
    // highest is a reference into the caller's record, so the progress is already stored there
    // when the function returns; saving it is left to the caller.
    highest = points[i];
    sent = true;
  }
  return sent;
}

}  // namespace

std::string CAnalytics::AdjustToken(const std::string& name) {
  // Static, so there is no component to ask through GetApp and the running App is used instead.
  engine::App* app = engine::App::Current();
  if (!app) return "";
  const nlohmann::json& settings = app->Settings();
  auto adjust = settings.find("adjust");
  // Each level of the settings is checked for presence and kind, so a missing or misshapen section
  // gives "" instead of an exception.
  if (adjust == settings.end() || !adjust->is_object()) return "";
  auto tokens = adjust->find("eventTokens");
  if (tokens == adjust->end() || !tokens->is_object()) return "";
  auto it = tokens->find(name);
  return it != tokens->end() && it->is_string() ? it->get<std::string>() : "";
}

void CAnalytics::LogAdjust(const std::string& name, bool mirror) {
  // The token is passed on even when it is "", and the mirrored event does not depend on it: it
  // goes out under the plain name.
  ORBSDK::Analytics::LogAdjustEvent(AdjustToken(name));
  if (mirror) ORBSDK::Analytics::SetThinkTrackEvent(name);
}

void CAnalytics::LogAdjustOnce(OnlyOnceKey key, bool condition, const std::string& name,
                               bool mirror) {
  // A false condition leaves the key unset, so a later call that meets the condition can still
  // send. The key is set only after the sending.
  if (!condition || OnlyOnce::get(key)) return;
  LogAdjust(name, mirror);
  OnlyOnce::set(key);
}

const std::vector<Decimal>& CAnalytics::points() {
  static const std::vector<Decimal> table = [] {
    std::vector<Decimal> p;
    for (int64_t t = 1; t <= 9; ++t) p.push_back(Tenths(t));        // 0.1 ... 0.9
    for (int64_t n = 1; n <= 10; ++n) p.push_back(Tenths(10 * n));  // 1 ... 10
    // Whole numbers are given in tenths: n = 20 makes Tenths(200), which is 20. The steps run 20,
    // 30 ... 100, and the last milestone after them is 200.
    for (int64_t n = 20; n <= 100; n += 10) p.push_back(Tenths(10 * n));
    p.push_back(Tenths(2000));
    return p;
  }();
  return table;
}

const std::vector<std::string>& CAnalytics::tokens() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t;
    // Built from points() in the same order, so index i names milestone i. The text is also the
    // lookup name in the eventTokens settings, so a change to a milestone needs the matching entry
    // there.
    for (Decimal p : points()) t.push_back("ltv_" + p.ToString());
    return t;
  }();
  return table;
}

const std::vector<Decimal>& CAnalytics::points2() {
  static const std::vector<Decimal> table = [] {
    std::vector<Decimal> p;
    for (int64_t t = 1; t <= 19; ++t) p.push_back(Tenths(t));      // 0.1 ... 1.9
    // Half steps: h = 4 gives 20 tenths, which is 2, and h = 5 gives 2.5. Starting at 4 continues
    // right after 1.9 without a duplicate.
    for (int64_t h = 4; h <= 20; ++h) p.push_back(Tenths(5 * h));  // 2, 2.5 ... 10
    return p;
  }();
  return table;
}

const std::vector<std::string>& CAnalytics::keys() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> k;
    // Parallel to points2() in the same way as tokens() is to points(); these names go to the
    // tracker directly and need no token.
    for (Decimal p : points2()) k.push_back("ltv" + p.ToString() + "_adjust");
    return k;
  }();
  return table;
}

void CAnalytics::OnLogAdjustUserLevel(int32_t level) {
  // Level 20 sends level_20_adjust, level_adjust and, if levelX is reached, LevelX_adjust; level
  // 21 skips the first. The numbered event goes to the tracker only, and the once-only one uses >=
  // so that a jump past levelX still counts.
  if (Listed(kLevels, level))
    ORBSDK::Analytics::SetThinkTrackEvent("level_" + std::to_string(level) + "_adjust");
  LogAdjust("level_adjust");
  LogAdjustOnce(OnlyOnceKey::levelX, level >= Config().levelX, "LevelX_adjust");
}

void CAnalytics::OnLogAdjustRewardNumReport(int32_t num) {
  // Unlike the level and click counts, the numbered event itself goes through LogAdjust, and a
  // count outside the list sends nothing at all.
  if (Listed(kRewardCounts, num)) LogAdjust("reward" + std::to_string(num) + "_adjust");
}

void CAnalytics::OnLogAdjustRewardClick(int32_t num) {
  if (Listed(kClickCounts, num))
    ORBSDK::Analytics::SetThinkTrackEvent("reward_click" + std::to_string(num) + "_adjust");
  // Sent for each call, whether or not the count is a listed one.
  LogAdjust("reward_click_adjust");
}

void CAnalytics::OnUserWithdrawSucceed(int32_t frequency) {
  if (Listed(kWithdrawCounts, frequency))
    ORBSDK::Analytics::SetThinkTrackEvent("withdraw" + std::to_string(frequency) + "_adjust");
  // With mirror false this goes to Adjust alone; the tracker gets just the numbered events above.
  LogAdjust("withdraw_succeed", false);
}

void CAnalytics::OnLogAdjustRewardEcpm(double ecpm) {
  // One tracker event at most: 7.6 is cut to 7 and sends "Ecpm>=7_adjust", while everything from
  // 10 up shares a single name.
  if (ecpm >= 10)
    ORBSDK::Analytics::SetThinkTrackEvent("Ecpm>=10_adjust");
  else if (ecpm >= 5)
    ORBSDK::Analytics::SetThinkTrackEvent("Ecpm>=" + std::to_string(static_cast<int>(ecpm)) +
                                          "_adjust");
  // Every threshold reached is sent, not just the highest: 7.6 sends ecpm_5, ecpm_6 and ecpm_7.
  // Nothing is remembered, so the next video sends its own set again.
  for (int32_t threshold : kEcpmThresholds)
    if (ecpm >= threshold) LogAdjust("ecpm_" + std::to_string(threshold), false);
}

void CAnalytics::OnLogAdjustLTV(Decimal value) {
  UserDataStorage* record = UserDataStorage::inst;
  // Leaves early while there is nothing to do: no record to hold the progress, a value under 0.1,
  // or the last milestone of 200 already sent.
  if (!record || value < points().front() || record->userCurLogLtv >= points().back()) return;
  // The record is saved only when a milestone was sent, which keeps calls between two milestones
  // free of network traffic.
  if (CrossMilestones(value, record->userCurLogLtv, points(),
                      [](size_t i) { LogAdjust(tokens()[i], false); }))
    record->SaveUserContentsToNetwork();
  // Tenths(100) is 10 and the test is >=, so exactly 10 already counts. OnlyOnce guards this event
  // separately from userCurLogLtv.
  LogAdjustOnce(OnlyOnceKey::ltvMoreThan10, value >= Tenths(100), "ltv_more_than_10", false);
}

void CAnalytics::OnLogAdjustLtvToThink(Decimal value) {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  // Progress is kept in userCurLogLtv2, apart from the mark OnLogAdjustLTV uses, so each table
  // advances by itself. Sharing one mark would let the first caller swallow the other's
  // milestones.
  if (CrossMilestones(value, record->userCurLogLtv2, points2(),
                      [](size_t i) { ORBSDK::Analytics::SetThinkTrackEvent(keys()[i]); }))
    record->SaveUserContentsToNetwork();
}

void CAnalytics::OnLogAdjustUserPlayTime(float timer) {
  // The configured limit is read on each call, so it may change while the game runs; once the
  // event is sent, OnlyOnce ends the matter.
  LogAdjustOnce(OnlyOnceKey::logTimeX, timer >= static_cast<float>(Config().timeX), "timeX_adjust");
}
