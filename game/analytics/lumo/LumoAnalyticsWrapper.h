// The analytics client's instance for one collector project: checks each call against the
// naming and value rules and hands it to the Java collector (com.lumo.bm3.tdanalysis
// .LumoAnalyticsSDK) with its properties as an org.json.JSONObject.
#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bridge/java/JavaObject.h"
#include "game/analytics/lumo/IDynamicSuperProperties.h"
#include "game/analytics/lumo/LumoDateTime.h"
#include "game/analytics/lumo/NetworkType.h"
#include "game/analytics/lumo/PropertyValue.h"
#include "game/analytics/lumo/Token.h"

namespace LumoAnalytics::Wrapper {

class LumoAnalyticsWrapper {
 public:
  static constexpr const char* SDK_CLASS = "com.lumo.bm3.tdanalysis.LumoAnalyticsSDK";
  static constexpr const char* JSON_CLASS = "org.json.JSONObject";
  static const bridge::java::JavaClass agent;
  // Draws the app ids of light instances (only while the instance table is locked for writing).
  static std::mt19937 rnd;

  // init: the collector of the token's project at that server address, its debug log switched.
  LumoAnalyticsWrapper(Token token, const std::string& serverUrl, bool enableLog);
  // A light instance on a collector its parent made.
  LumoAnalyticsWrapper(Token token, bridge::java::JavaObjectPtr instance);

  const std::string& GetAppId() const { return token.appid; }

  // An event with the collector's time, or with its own date (null properties: none).
  void Track(const std::string& eventName, const Properties* properties);
  void Track(const std::string& eventName, const Properties* properties, const LumoDateTime& date);
  void SetSuperProperties(const Properties& superProperties);
  void UnsetSuperProperty(const std::string& property);
  std::optional<Properties> GetSuperProperties();
  void ClearSuperProperties();
  // Starts the timer of an event; its next Track carries the time since.
  void TimeEvent(const std::string& eventName);
  void Identify(const std::string& uniqueId);
  std::string GetDistinctId();
  void Login(const std::string& account);
  void Logout();
  void Flush();
  void UserSet(const Properties& properties);
  void UserSetOnce(const Properties& properties);
  void UserAdd(const Properties& properties);
  void UserUnset(const std::vector<std::string>& properties);
  void UserDelete();
  void SetNetworkType(NetworkType networkType);
  std::string GetDeviceId();
  // Kept only when the provider's current properties pass the rules.
  void SetDynamicSuperProperties(std::shared_ptr<IDynamicSuperProperties> provider);
  void TrackAppInstall();
  void OptOutTracking();
  void OptOutTrackingAndDeleteUser();
  void OptInTracking();
  void EnableTracking(bool enabled);
  // A light instance on this one's collector, under a new random app id.
  std::shared_ptr<LumoAnalyticsWrapper> CreateLightInstance();

  Token token;
  bridge::java::JavaObjectPtr instance;
  std::shared_ptr<IDynamicSuperProperties> dynamicSuperProperties;

 private:
  // The properties an event is sent with, as the collector takes them: the provider's first,
  // the call's over them.
  bridge::java::JavaValue EventProperties(const Properties* properties);
  void Call(const std::string& method, bridge::java::JavaArgs args = {});
};

}  // namespace LumoAnalytics::Wrapper
