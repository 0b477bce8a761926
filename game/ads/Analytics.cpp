#include "game/ads/Analytics.h"

#include "bridge/java/JavaEnv.h"

namespace ORBSDK {

bridge::java::JavaObjectPtr Analytics::AnalyitcsInstance() {
  return bridge::java::JavaClass(kJavaClass).CallStatic("instance").AsObject();
}

void Analytics::LogAdjustEvent(const std::string& eventToken) {
  if (eventToken.empty()) return;
  if (auto a = AnalyitcsInstance()) a->Call("logAdjustEvent", {eventToken});
}

void Analytics::LogReYunEvent(const std::string& eventToken) {
  if (eventToken.empty()) return;
  if (auto a = AnalyitcsInstance()) a->Call("setTrackingEvent", {eventToken});
}

void Analytics::SetThinkTrackEvent(const std::string& eventName,
                                   const nlohmann::ordered_json& dict) {
  if (eventName.empty()) return;
  if (auto a = AnalyitcsInstance()) a->Call("logThinkingDataEvent", {eventName, dict.dump()});
}

}  // namespace ORBSDK
