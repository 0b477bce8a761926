/*
 * Forwards analytics and attribution calls to one Java object, by method name, through the bridge.
 * Calls pass through Send, which fetches the kept instance and hands over the arguments; with no
 * instance the call is dropped and the caller gets a default value, with no error raised. Many
 * methods return early on an empty name or token, while the user-property calls send what they are
 * given. JSON objects are written out as text before they cross into Java.
 */
#include "game/ads/Analytics.h"

#include "bridge/java/JavaEnv.h"
#include "game/ads/AndroidManager.h"

namespace ORBSDK {

namespace {
// The method name is looked up as text at run time, so the strings below have to match the Java
// class letter for letter; a misspelt one still compiles.
bridge::java::JavaValue Send(const std::string& method, bridge::java::JavaArgs args = {}) {
  if (auto a = Analytics::AnalyitcsInstance()) return a->Call(method, std::move(args));
  return {};
}
}  // namespace

bridge::java::JavaObjectPtr Analytics::AnalyitcsInstance() {
  // The class name serves as the key too, so the object is kept under the same text that finds its
  // class.
  return bridge::java::JavaEnv::Get().Keep(kJavaClass, [] {
    return bridge::java::JavaClass(kJavaClass).CallStatic("instance").AsObject();
  });
}

void Analytics::LogAdjustEvent(const std::string& eventToken) {
  if (eventToken.empty()) return;
  Send("logAdjustEvent", {eventToken});
}

void Analytics::LogAdjustRevenueEvent(const std::string& eventToken, double prices,
                                      const std::string& currency) {
  if (eventToken.empty()) return;
  Send("logAdjustRevenueEvent", {eventToken, prices, currency});
}

void Analytics::SaveAttribution(const std::string& att) {
  Send("setAdjustNetwork", {att});
}

void Analytics::InitReYunSDK(const std::string& appKey, const std::string& channelId) {
  Send("initReyun", {AndroidManager::currentlyActivity(), appKey, channelId});
}

std::string Analytics::GetReyunID() {
  return Send("getRenYunId").AsString();
}

void Analytics::LogReYunEvent(const std::string& eventToken) {
  if (eventToken.empty()) return;
  Send("setTrackingEvent", {eventToken});
}

void Analytics::SetThinkTrackEvent(const std::string& eventName,
                                   const nlohmann::ordered_json& dict) {
  if (eventName.empty()) return;
  // dump writes compact JSON and throws when a string in dict is not valid UTF-8, so texts put
  // there have to be valid.
  Send("logThinkingDataEvent", {eventName, dict.dump()});
}

void Analytics::SetThinkTrackEvent(const std::string& eventName, const std::string& json) {
  if (eventName.empty()) return;
  Send("logThinkingDataEvent", {eventName, json});
}

// Takes string literals: without this overload a literal would convert equally well to
// ordered_json and to std::string, and the call would not compile. Null becomes the text "null"
// because a std::string can't be built from a null pointer.
void Analytics::SetThinkTrackEvent(const std::string& eventName, const char* json) {
  SetThinkTrackEvent(eventName, std::string(json ? json : "null"));
}

void Analytics::SetThinkUser(const nlohmann::ordered_json& dict) {
  Send("setThinkingDataUserProperty", {dict.dump()});
}
void Analytics::SetThinkUser(const std::string& json) {
  Send("setThinkingDataUserProperty", {json});
}
void Analytics::SetThinkUser(const char* json) {
  SetThinkUser(std::string(json ? json : "null"));
}

void Analytics::SetThinkUserOnce(const nlohmann::ordered_json& dict) {
  Send("setThinkingDataUserOnce", {dict.dump()});
}
void Analytics::SetThinkUserOnce(const std::string& json) {
  Send("setThinkingDataUserOnce", {json});
}
void Analytics::SetThinkUserOnce(const char* json) {
  SetThinkUserOnce(std::string(json ? json : "null"));
}

std::string Analytics::getThinkDataDistinctId() {
  return Send("getThinkingDataDistinctId").AsString();
}

void Analytics::SetThinkVistorID(const std::string& vistorName) {
  if (vistorName.empty()) return;
  Send("setThinkingDataVisitorID", {vistorName});
}

void Analytics::SetThinkLoginID(const std::string& loginID) {
  if (loginID.empty()) return;
  Send("setThinkingDataUserID", {loginID});
}

void Analytics::SetThinkLogout() {
  Send("setThinkingDataLogout");
}

void Analytics::SetThinkSuperProperties(const nlohmann::ordered_json& dict) {
  Send("setThinkingDataUserSuperProperty", {dict.dump()});
}

void Analytics::UnsetThinkProperties(const std::string& propertiesName) {
  if (propertiesName.empty()) return;
  Send("unSetThinkingDataUserSuperProperty", {propertiesName});
}

void Analytics::SetThinkTimeTrackEvent(const std::string& timeEventName) {
  if (timeEventName.empty()) return;
  Send("logThinkingDataTimeEvent", {timeEventName});
}

void Analytics::SetThinkUserAdd(const nlohmann::ordered_json& dict) {
  Send("setThinkingDataUserAdd", {dict.dump()});
}

void Analytics::DeleteThinkUser() {
  Send("deleteThinkingDataUser");
}

void Analytics::LogReYunEventLTV(const std::string& eventName, double value) {
  if (eventName.empty()) return;
  Send("setReYunEvent", {eventName, value});
}

void Analytics::LogReYunRevenueEvent(double revenue, const std::string& currency) {
  Send("logReYunRevenue", {revenue, currency});
}

void Analytics::LogReYunRegisterEvent(const std::string& userId) {
  Send("logReYunRegister", {userId});
}

void Analytics::InitShuShuSDK(const std::string& appId, const std::string& serverUrl) {
  Send("initThinkingData", {AndroidManager::currentlyActivity(), appId, serverUrl});
}

void Analytics::UploadAdjustUserDataToServer() {
  Send("uploadAdjustUserDataToServer");
}

}  // namespace ORBSDK
