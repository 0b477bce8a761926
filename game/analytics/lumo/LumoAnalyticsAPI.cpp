/*
 * Routes analytics operations to per-app-id wrapper instances and holds them back until the client
 * is ready. Awake reads the settings, creates one instance per token, then sends what was queued
 * and the app-start events. Track and the user-property operations share one path: dropped when
 * tracking is off, queued while initComplete is false, otherwise passed to the instance
 * getInstance finds. The remaining operations, such as Login or Flush, are not queued and do
 * nothing if no instance exists yet. Nearly all state is static, so ResetState restores it when
 * the app is torn down.
 */
#include "game/analytics/lumo/LumoAnalyticsAPI.h"

#include <spdlog/spdlog.h>

#include <mutex>

#include "engine/App.h"
#include "game/analytics/lumo/Lumo_Log.h"
#include "game/analytics/lumo/Lumo_PropertiesChecker.h"
#include "game/util/Fun.h"

namespace LumoAnalytics {

using Utils::Lumo_Log;
using Utils::Lumo_PropertiesChecker;

LumoAnalyticsAPI* LumoAnalyticsAPI::TA_instance = nullptr;
// Turned off by Awake when no instance could be created; from then on operations are dropped
// rather than queued.
bool LumoAnalyticsAPI::tracking_enabled = true;
// The focus state last acted on, which lets OnApplicationFocus ignore a repeated notification.
bool LumoAnalyticsAPI::running = false;
// While false, Queued stores operations. Awake sets it unless tracking is postponed, in which case
// StartTrack does.
bool LumoAnalyticsAPI::initComplete = false;
std::string LumoAnalyticsAPI::default_appid;
std::map<std::string, LumoAnalyticsAPI::WrapperPtr> LumoAnalyticsAPI::sInstances;
// The app ids that get the app-start and app-end events; an instance made by CreateLightInstance
// is not added here.
std::vector<std::string> LumoAnalyticsAPI::sAutoTrackIDs;
// Held shared by lookups and exclusively while Awake, CreateLightInstance or ResetState changes
// the table. It is not recursive, so getInstance must not be called with it held.
std::shared_mutex LumoAnalyticsAPI::instance_lock;
std::vector<LumoAnalyticsAPI::Event> LumoAnalyticsAPI::_queue;

namespace {

// The match is exact and case-sensitive: "WIFI" is accepted, "wifi" gives nullopt, which
// ReadSettings turns into a warning.
std::optional<NetworkType> NetworkTypeNamed(const std::string& name) {
  if (name == "DEFAULT") return NetworkType::DEFAULT;
  if (name == "WIFI") return NetworkType::WIFI;
  if (name == "ALL") return NetworkType::ALL;
  return std::nullopt;
}

}  // namespace

// ---- the component -------------------------------------------------------------------------

void LumoAnalyticsAPI::ReadSettings() {
  engine::App& app = GetApp();
  appkey = app.SettingString("analyticsAppKey");
  serverUrl = app.SettingString("analyticsServerUrl");
  auto it = app.Settings().find("lumoAnalytics");
  // Without a "lumoAnalytics" object the remaining members keep the values they already have.
  // Below, a flag of the wrong type is likewise ignored.
  if (it == app.Settings().end() || !it->is_object()) return;
  const nlohmann::json& own = *it;
  if (auto v = own.find("enableLog"); v != own.end() && v->is_boolean()) enableLog = v->get<bool>();
  if (auto v = own.find("postponeTrack"); v != own.end() && v->is_boolean())
    postponeTrack = v->get<bool>();
  if (auto v = own.find("networkType"); v != own.end()) {
    std::optional<NetworkType> type =
        v->is_string() ? NetworkTypeNamed(v->get<std::string>()) : std::nullopt;
    if (type)
      networkType = *type;
    else
      spdlog::warn("lumoAnalytics.networkType {} is none of DEFAULT, WIFI, ALL; DEFAULT kept",
                   v->dump());
  }
  if (auto v = own.find("tokens"); v != own.end() && v->is_array()) {
    // An array in the settings replaces the whole list, even when it is empty; Awake copes with an
    // empty list.
    tokens.clear();
    for (const nlohmann::json& entry : *v) {
      // An entry that is not an object gets the end iterator, so one test covers both "not an
      // object" and "no appid", and the iterator is not dereferenced in either case.
      const auto appid = entry.is_object() ? entry.find("appid") : entry.end();
      if (appid == entry.end() || !appid->is_string()) {
        spdlog::warn("lumoAnalytics.tokens: entry {} without a text appid skipped", entry.dump());
        continue;
      }
      const auto autoTrack = entry.find("autoTrack");
      // autoTrack counts only as a boolean true; a missing value or a text "true" leaves it off.
      tokens.push_back(Token{appid->get<std::string>(), autoTrack != entry.end() &&
                                                            autoTrack->is_boolean() &&
                                                            autoTrack->get<bool>()});
    }
  }
}

void LumoAnalyticsAPI::Awake() {
  ReadSettings();
  Lumo_Log::EnableLog(enableLog);
  Lumo_Log::EnableLog(false);
  // Only the first component sets up the shared state. A later one destroys its own object and
  // returns before it can touch the table or the queue.
  if (TA_instance && TA_instance != this) {
    GetApp().Destroy(&GetObject());
    return;
  }
  // The object stays for the whole run: nothing unloads the scene it is in.
  RegisterInstance(TA_instance, InstanceRule::KeepFirst);
  ResetOnTeardown();
  if (!tracking_enabled) return;
  // Guarantees a first token, since front() on an empty vector is undefined.
  if (tokens.empty()) tokens.emplace_back();
  // The first token always carries the app key and auto-tracks, whatever the settings gave it.
  // With app key K and tokens A (off) and B (on), the instances are K and B, both auto-tracked,
  // and A is not created.
  tokens.front().appid = appkey;
  tokens.front().autoTrack = true;
  {
    // The block ends before SetNetworkType, Replay and TrackAppStart run, because each of them
    // reaches getInstance, which takes the same lock.
    std::unique_lock lock(instance_lock);
    default_appid = appkey;
    for (const Token& token : tokens) {
      // An empty id gets no instance, and of two tokens with the same id the first wins, along
      // with its autoTrack flag.
      if (token.appid.empty() || sInstances.contains(token.appid)) continue;
      sInstances.emplace(token.appid, std::make_shared<Wrapper::LumoAnalyticsWrapper>(
                                          token, serverUrl, enableLog));
      if (token.autoTrack) sAutoTrackIDs.push_back(token.appid);
    }
  }
  initComplete = !postponeTrack;
  bool any = false;
  {
    std::shared_lock lock(instance_lock);
    any = !sInstances.empty();
  }
  // With no instance there is nowhere to send to, so tracking goes off and operations queued
  // earlier stay unsent.
  if (!any) {
    tracking_enabled = false;
    return;
  }
  // Applied before the replay, so the network choice is in place when the first events reach the
  // instance.
  SetNetworkType(networkType);
  running = true;
  // What was asked for before the client existed goes out now that it does.
  if (initComplete) Replay();
  TrackAppStart();
}

void LumoAnalyticsAPI::TrackAppStart() {
  // TimeEvent is not queued while Track may be: with tracking postponed, the end event's timing is
  // requested at once and the start event waits for StartTrack.
  for (const std::string& appId : sAutoTrackIDs) {
    TimeEvent(kAppEndEvent, appId);
    Track(kAppStartEvent, appId);
  }
}

void LumoAnalyticsAPI::OnApplicationFocus(bool hasFocus) {
  // Acts only for the registered component and only on a real change. Awake leaves running true,
  // so a focus gain reported right after start-up does not send a second app-start event.
  if (TA_instance != this || hasFocus == running || !tracking_enabled) return;
  running = hasFocus;
  if (hasFocus) {
    TrackAppStart();
    return;
  }
  for (const std::string& appId : sAutoTrackIDs) Track(kAppEndEvent, appId);
}

void LumoAnalyticsAPI::ResetOnTeardown() {
  // Called from both Awake and Enqueue, because operations can be queued before the component
  // wakes. Without a current app nothing is registered.
  if (engine::App* app = engine::App::Current()) app->ClearOnTeardown(&_queue, ResetState);
}

void LumoAnalyticsAPI::ResetState() {
  {
    std::unique_lock lock(instance_lock);
    sInstances.clear();
    default_appid.clear();
  }
  // Back to true because Awake may have switched it off; otherwise the next run would drop every
  // operation.
  tracking_enabled = true;
  running = false;
  initComplete = false;
  // Ids left here would be appended again by the next Awake, and their start and end events would
  // go out twice.
  sAutoTrackIDs.clear();
  _queue.clear();
  Lumo_Log::EnableLog(false);
}

// ---- the instance table --------------------------------------------------------------------

LumoAnalyticsAPI::WrapperPtr LumoAnalyticsAPI::getInstance(const std::string& appId) {
  // An id that is not in the table falls back to the default instance, so a mistyped id sends to
  // the default app rather than failing. Null comes back only when the default is missing too. The
  // shared pointer keeps the instance alive after the lock is released.
  std::shared_lock lock(instance_lock);
  if (auto it = sInstances.find(appId); it != sInstances.end()) return it->second;
  if (auto it = sInstances.find(default_appid); it != sInstances.end()) return it->second;
  return nullptr;
}

std::optional<std::string> LumoAnalyticsAPI::CreateLightInstance(const std::string& appId) {
  if (!tracking_enabled) return std::nullopt;
  // Looked up before the exclusive lock is taken, since getInstance locks the same mutex itself.
  WrapperPtr parent = getInstance(appId);
  if (!parent) return std::nullopt;
  std::unique_lock lock(instance_lock);
  WrapperPtr light = parent->CreateLightInstance();
  // Stored under its own id, so the returned id can be passed as appId to the other operations.
  sInstances.emplace(light->GetAppId(), light);
  return light->GetAppId();
}

// ---- the queue -----------------------------------------------------------------------------

void LumoAnalyticsAPI::Enqueue(Event event) {
  ResetOnTeardown();
  _queue.push_back(std::move(event));
}

bool LumoAnalyticsAPI::Queued(EVENT_TYPE type, const std::string& appId,
                              const std::string& eventName, const Properties* properties,
                              const std::vector<std::string>* names,
                              std::optional<LumoDateTime> date) {
  // False tells the caller to carry out the operation now; true means it has been stored and the
  // caller must stop.
  if (initComplete) return false;
  Event event{type, appId, eventName, std::nullopt, std::nullopt, date};
  // The properties and names are copied, as the pointers refer to the caller's arguments, which
  // may be gone by the time of the replay.
  if (properties) event.properties.emplace(*properties);
  if (names) event.propertiesList.emplace(*names);
  Enqueue(std::move(event));
  return true;
}

void LumoAnalyticsAPI::StartTrack() {
  // A second call, or one made when Awake already completed the start, does nothing, so the queue
  // is not replayed twice.
  if (initComplete) return;
  initComplete = true;
  Replay();
}

void LumoAnalyticsAPI::Replay() {
  // The list is taken out first, leaving the shared queue empty while the events are sent. Callers
  // set initComplete beforehand; otherwise each operation below would queue itself again.
  std::vector<Event> queue = std::move(_queue);
  _queue.clear();
  for (const Event& e : queue) {
    const Properties properties = e.properties.value_or(Properties{});
    switch (e.type) {
      case EVENT_TYPE::TRACK:
        // The stored date goes along, so an event queued at 10:00 and replayed at 10:05 is still
        // dated 10:00.
        Track(e.eventName, properties, e.dateTime.value_or(LumoDateTime{Fun::GetServerDate()}),
              e.appId);
        break;
      case EVENT_TYPE::USER_SET:
        UserSet(properties, e.appId);
        break;
      case EVENT_TYPE::USER_SET_ONCE:
        UserSetOnce(properties, e.appId);
        break;
      case EVENT_TYPE::USER_ADD:
        UserAdd(properties, e.appId);
        break;
      case EVENT_TYPE::USER_DEL:
        UserDelete(e.appId);
        break;
      case EVENT_TYPE::USER_UNSET:
        UserUnset(e.propertiesList.value_or(std::vector<std::string>{}), e.appId);
        break;
    }
  }
}

// ---- the operations ------------------------------------------------------------------------

void LumoAnalyticsAPI::Track(const std::string& eventName, const std::string& appId) {
  if (!tracking_enabled) return;
  // The server date is taken at the time of the call and kept with the queued event. When sent
  // directly, the instance is given no date.
  if (Queued(EVENT_TYPE::TRACK, appId, eventName, nullptr, nullptr,
             LumoDateTime{Fun::GetServerDate(), DateTimeKind::Local}))
    return;
  if (WrapperPtr w = getInstance(appId)) w->Track(eventName, nullptr);
}

void LumoAnalyticsAPI::Track(const std::string& eventName, const Properties& properties,
                             const std::string& appId) {
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::TRACK, appId, eventName, &properties, nullptr,
             LumoDateTime{Fun::GetServerDate(), DateTimeKind::Local}))
    return;
  if (WrapperPtr w = getInstance(appId)) w->Track(eventName, &properties);
}

void LumoAnalyticsAPI::Track(const std::string& eventName, const Properties& properties,
                             const LumoDateTime& date, const std::string& appId) {
  if (!tracking_enabled) return;
  // The caller's date is used as it stands on both paths, queued or direct.
  if (Queued(EVENT_TYPE::TRACK, appId, eventName, &properties, nullptr, date)) return;
  if (WrapperPtr w = getInstance(appId)) w->Track(eventName, &properties, date);
}

void LumoAnalyticsAPI::UserSet(const Properties& properties, const std::string& appId) {
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::USER_SET, appId, "", &properties, nullptr, std::nullopt)) return;
  if (WrapperPtr w = getInstance(appId)) w->UserSet(properties);
}

void LumoAnalyticsAPI::UserSetOnce(const Properties& properties, const std::string& appId) {
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::USER_SET_ONCE, appId, "", &properties, nullptr, std::nullopt)) return;
  if (WrapperPtr w = getInstance(appId)) w->UserSetOnce(properties);
}

void LumoAnalyticsAPI::UserAdd(const std::string& property, const PropertyValue& value,
                               const std::string& appId) {
  Properties properties;
  properties[property] = value;
  UserAdd(properties, appId);
}

void LumoAnalyticsAPI::UserAdd(const Properties& properties, const std::string& appId) {
  // One non-numeric value refuses the whole set: with {a: 5, b: "x"} not even a is added. The
  // check comes before the tracking test, so the warning is logged even with tracking off.
  for (const auto& [name, value] : properties) {
    if (!Lumo_PropertiesChecker::IsNumeric(value)) {
      Lumo_Log::w("TA.API - userAdd allowed only numeric values. value invalid for: " + name);
      return;
    }
  }
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::USER_ADD, appId, "", &properties, nullptr, std::nullopt)) return;
  if (WrapperPtr w = getInstance(appId)) w->UserAdd(properties);
}

void LumoAnalyticsAPI::UserUnset(const std::string& property, const std::string& appId) {
  UserUnset(std::vector<std::string>{property}, appId);
}

void LumoAnalyticsAPI::UserUnset(const std::vector<std::string>& properties,
                                 const std::string& appId) {
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::USER_UNSET, appId, "", nullptr, &properties, std::nullopt)) return;
  if (WrapperPtr w = getInstance(appId)) w->UserUnset(properties);
}

void LumoAnalyticsAPI::UserDelete(const std::string& appId) {
  if (!tracking_enabled) return;
  if (Queued(EVENT_TYPE::USER_DEL, appId, "", nullptr, nullptr, std::nullopt)) return;
  if (WrapperPtr w = getInstance(appId)) w->UserDelete();
}

namespace {
// The instance an immediate operation goes to: none while tracking is off.
LumoAnalyticsAPI::WrapperPtr Target(const std::string& appId) {
  // Nothing is queued here: before Awake has built the table the result is null and the operation
  // is lost. While tracking is postponed it acts at once, so a Login then reaches the instance
  // ahead of the queued events.
  return LumoAnalyticsAPI::tracking_enabled ? LumoAnalyticsAPI::getInstance(appId) : nullptr;
}
}  // namespace

void LumoAnalyticsAPI::Identify(const std::string& uniqueId, const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->Identify(uniqueId);
}

std::optional<std::string> LumoAnalyticsAPI::GetDistinctId(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) return w->GetDistinctId();
  // nullopt means tracking is off or no instance was found.
  return std::nullopt;
}

void LumoAnalyticsAPI::Login(const std::string& account, const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->Login(account);
}

void LumoAnalyticsAPI::Logout(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->Logout();
}

void LumoAnalyticsAPI::Flush(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->Flush();
}

void LumoAnalyticsAPI::SetSuperProperties(const Properties& superProperties,
                                          const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->SetSuperProperties(superProperties);
}

void LumoAnalyticsAPI::UnsetSuperProperty(const std::string& property, const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->UnsetSuperProperty(property);
}

std::optional<Properties> LumoAnalyticsAPI::GetSuperProperties(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) return w->GetSuperProperties();
  return std::nullopt;
}

void LumoAnalyticsAPI::ClearSuperProperties(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->ClearSuperProperties();
}

void LumoAnalyticsAPI::TimeEvent(const std::string& eventName, const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->TimeEvent(eventName);
}

void LumoAnalyticsAPI::SetNetworkType(NetworkType networkType, const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->SetNetworkType(networkType);
}

std::optional<std::string> LumoAnalyticsAPI::GetDeviceId() {
  if (WrapperPtr w = Target("")) return w->GetDeviceId();
  return std::nullopt;
}

void LumoAnalyticsAPI::SetDynamicSuperProperties(std::shared_ptr<IDynamicSuperProperties> provider,
                                                 const std::string& appId) {
  // Without an instance the provider is not kept, so it has to be set again once one exists.
  if (WrapperPtr w = Target(appId)) w->SetDynamicSuperProperties(std::move(provider));
}

void LumoAnalyticsAPI::TrackAppInstall(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->TrackAppInstall();
}

void LumoAnalyticsAPI::OptOutTracking(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->OptOutTracking();
}

void LumoAnalyticsAPI::OptOutTrackingAndDeleteUser(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->OptOutTrackingAndDeleteUser();
}

void LumoAnalyticsAPI::OptInTracking(const std::string& appId) {
  if (WrapperPtr w = Target(appId)) w->OptInTracking();
}

void LumoAnalyticsAPI::EnableTracking(bool enabled, const std::string& appId) {
  // Switches this one instance; the static tracking_enabled, which gates every instance, is left
  // alone.
  if (WrapperPtr w = Target(appId)) w->EnableTracking(enabled);
}

}  // namespace LumoAnalytics
