/*
 * Turns each analytics call into a call on a Java collector object through the bridge. Event names
 * and property maps go through the properties checker first, and a call that fails it is dropped
 * before Java is reached. Maps that pass become JSON text and then a JSONObject, with a provider's
 * dynamic properties merged in for events alone. The wrapper holds the collector object from
 * construction on; when there is none, calls do nothing and getters answer an empty value.
 */
#include "game/analytics/lumo/LumoAnalyticsWrapper.h"

#include "game/ads/AndroidManager.h"
#include "game/analytics/lumo/Lumo_Json.h"
#include "game/analytics/lumo/Lumo_Log.h"
#include "game/analytics/lumo/Lumo_PropertiesChecker.h"

namespace LumoAnalytics::Wrapper {

using bridge::java::JavaArgs;
using bridge::java::JavaClass;
using bridge::java::JavaValue;
using Utils::Lumo_PropertiesChecker;

const JavaClass LumoAnalyticsWrapper::agent{SDK_CLASS};
// Seeded from the system's random source, so the ids drawn differ from one run to the next.
std::mt19937 LumoAnalyticsWrapper::rnd{std::random_device{}()};

namespace {

constexpr const char* kDateClass = "java.util.Date";
constexpr const char* kTimeZoneClass = "java.util.TimeZone";

// A map as the collector takes it: an org.json.JSONObject of its JSON text; null when empty.
JavaValue ToJsonObject(const Properties* properties) {
  // An empty JavaValue stands for Java null, so an empty map and a missing one look the same to
  // the collector.
  if (!properties || properties->empty()) return {};
  return JavaValue(
      JavaClass(LumoAnalyticsWrapper::JSON_CLASS).New({Utils::Lumo_Json::Serialize(*properties)}));
}

}  // namespace

// The log switch is a static call without an app id, made before sharedInstance so that it is
// already set when the collector is obtained. The body must read token.appid, since t has been
// moved from by then.
LumoAnalyticsWrapper::LumoAnalyticsWrapper(Token t, const std::string& serverUrl, bool enableLog)
    : token(std::move(t)) {
  agent.CallStatic("enableTrackLog", {enableLog});
  instance = agent
                 .CallStatic("sharedInstance",
                             {ORBSDK::AndroidManager::currentlyActivity(), token.appid, serverUrl})
                 .AsObject();
}

LumoAnalyticsWrapper::LumoAnalyticsWrapper(Token t, bridge::java::JavaObjectPtr light)
    : token(std::move(t)), instance(std::move(light)) {}

// The single exit to the collector for calls without an answer. A null instance drops the call
// silently, so callers need no test of their own.
void LumoAnalyticsWrapper::Call(const std::string& method, JavaArgs args) {
  if (instance) instance->Call(method, std::move(args));
}

// Asks the provider anew for each event, on the calling thread, so its values are those of the
// moment of tracking. Its map is the base that the call's properties are merged into: with level 3
// from the provider and level 4 from the call, 4 is sent.
JavaValue LumoAnalyticsWrapper::EventProperties(const Properties* properties) {
  if (!dynamicSuperProperties) return ToJsonObject(properties);
  Properties sent = dynamicSuperProperties->GetDynamicSuperProperties();
  Lumo_PropertiesChecker::MergeProperties(properties, sent);
  return ToJsonObject(&sent);
}

void LumoAnalyticsWrapper::Track(const std::string& eventName, const Properties* properties) {
  // Checked before EventProperties runs, so a refused event never asks the provider.
  if (!Lumo_PropertiesChecker::CheckString(eventName) ||
      !Lumo_PropertiesChecker::CheckProperties(properties))
    return;
  Call("track", {eventName, EventProperties(properties)});
}

void LumoAnalyticsWrapper::Track(const std::string& eventName, const Properties* properties,
                                 const LumoDateTime& date) {
  if (!Lumo_PropertiesChecker::CheckString(eventName) ||
      !Lumo_PropertiesChecker::CheckProperties(properties))
    return;
  // The instant is the same whatever zone the date was given in: milliseconds since 1970 UTC.
  const int64_t millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time.time_since_epoch()).count();
  // Stays null for a date of unspecified kind. The zone travels beside the instant and does not
  // shift it: a Utc date at 1000 ms is sent as Date(1000) with the zone UTC.
  JavaValue zone;
  if (date.kind == DateTimeKind::Utc)
    zone = JavaClass(kTimeZoneClass).CallStatic("getTimeZone", {"UTC"});
  else if (date.kind == DateTimeKind::Local)
    zone = JavaClass(kTimeZoneClass).CallStatic("getDefault");
  Call("track", {eventName, EventProperties(properties),
                 JavaValue(JavaClass(kDateClass).New({millis})), zone});
}

void LumoAnalyticsWrapper::SetSuperProperties(const Properties& superProperties) {
  if (!Lumo_PropertiesChecker::CheckProperties(superProperties)) return;
  Call("setSuperProperties", {ToJsonObject(&superProperties)});
}

void LumoAnalyticsWrapper::UnsetSuperProperty(const std::string& property) {
  if (!Lumo_PropertiesChecker::CheckString(property)) return;
  Call("unsetSuperProperty", {property});
}

// Fetches the collector's JSONObject and reads it back through its text. The answer is nullopt
// without a collector, when Java returns null, or when the text does not parse as a JSON object.
std::optional<Properties> LumoAnalyticsWrapper::GetSuperProperties() {
  if (!instance) return std::nullopt;
  auto object = instance->Call("getSuperProperties").AsObject();
  if (!object) return std::nullopt;
  return Utils::Lumo_Json::Deserialize(object->Call("toString").AsString());
}

void LumoAnalyticsWrapper::ClearSuperProperties() {
  Call("clearSuperProperties");
}

void LumoAnalyticsWrapper::TimeEvent(const std::string& eventName) {
  // The same name check as in Track, so a name Track would refuse starts no timer.
  if (!Lumo_PropertiesChecker::CheckString(eventName)) return;
  Call("timeEvent", {eventName});
}

void LumoAnalyticsWrapper::Identify(const std::string& uniqueId) {
  Call("identify", {uniqueId});
}

// An empty string means that there is no collector, or that the collector itself answered with
// one.
std::string LumoAnalyticsWrapper::GetDistinctId() {
  return instance ? instance->Call("getDistinctId").AsString() : "";
}

void LumoAnalyticsWrapper::Login(const std::string& account) {
  Call("login", {account});
}

void LumoAnalyticsWrapper::Logout() {
  Call("logout");
}

void LumoAnalyticsWrapper::Flush() {
  Call("flush");
}

void LumoAnalyticsWrapper::UserSet(const Properties& properties) {
  if (!Lumo_PropertiesChecker::CheckProperties(properties)) return;
  Call("user_set", {ToJsonObject(&properties)});
}

void LumoAnalyticsWrapper::UserSetOnce(const Properties& properties) {
  if (!Lumo_PropertiesChecker::CheckProperties(properties)) return;
  Call("user_setOnce", {ToJsonObject(&properties)});
}

void LumoAnalyticsWrapper::UserAdd(const Properties& properties) {
  if (!Lumo_PropertiesChecker::CheckProperties(properties)) return;
  Call("user_add", {ToJsonObject(&properties)});
}

void LumoAnalyticsWrapper::UserUnset(const std::vector<std::string>& properties) {
  if (!Lumo_PropertiesChecker::CheckProperteis(properties)) return;
  // The names themselves form the argument list, in their given order, instead of being wrapped in
  // one list value.
  JavaArgs names(properties.begin(), properties.end());
  Call("user_unset", std::move(names));
}

void LumoAnalyticsWrapper::UserDelete() {
  Call("user_delete");
}

void LumoAnalyticsWrapper::SetNetworkType(NetworkType networkType) {
  // The numbers are spelled out so that reordering the enum cannot change what Java receives. A
  // value outside the three cases makes no call.
  switch (networkType) {
    case NetworkType::DEFAULT:
      Call("setNetworkType", {int32_t{0}});
      break;
    case NetworkType::WIFI:
      Call("setNetworkType", {int32_t{1}});
      break;
    case NetworkType::ALL:
      Call("setNetworkType", {int32_t{2}});
      break;
  }
}

std::string LumoAnalyticsWrapper::GetDeviceId() {
  return instance ? instance->Call("getDeviceId").AsString() : "";
}

void LumoAnalyticsWrapper::SetDynamicSuperProperties(
    std::shared_ptr<IDynamicSuperProperties> provider) {
  // A null provider skips the check and clears the one set before. A provider whose current
  // properties fail leaves the earlier one in place.
  if (provider) {
    const Properties current = provider->GetDynamicSuperProperties();
    if (!Lumo_PropertiesChecker::CheckProperties(current)) {
      Utils::Lumo_Log::d("TA.Wrapper(" + token.appid +
                         ") - Cannot set dynamic super properties due to invalid properties.");
      return;
    }
  }
  dynamicSuperProperties = std::move(provider);
}

void LumoAnalyticsWrapper::TrackAppInstall() {
  Call("trackAppInstall");
}

void LumoAnalyticsWrapper::OptOutTracking() {
  Call("optOutTracking");
}

void LumoAnalyticsWrapper::OptOutTrackingAndDeleteUser() {
  Call("optOutTrackingAndDeleteUser");
}

void LumoAnalyticsWrapper::OptInTracking() {
  Call("optInTracking");
}

void LumoAnalyticsWrapper::EnableTracking(bool enabled) {
  Call("enableTracking", {enabled});
}

// The drawn id names the new wrapper on this side only; createLightInstance is not given it. The
// dynamic properties provider is not carried over, so the light instance starts without one.
std::shared_ptr<LumoAnalyticsWrapper> LumoAnalyticsWrapper::CreateLightInstance() {
  // A random non-negative 32-bit number, in decimal.
  const uint32_t id = std::uniform_int_distribution<uint32_t>(0, INT32_MAX)(rnd);
  bridge::java::JavaObjectPtr light =
      instance ? instance->Call("createLightInstance").AsObject() : nullptr;
  // A wrapper is returned even when there was no collector to share; it then holds null and its
  // calls do nothing.
  return std::make_shared<LumoAnalyticsWrapper>(Token{std::to_string(id), false}, std::move(light));
}

}  // namespace LumoAnalytics::Wrapper
