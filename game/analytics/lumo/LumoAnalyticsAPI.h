// The game's analytics client library: a scene component that starts one collector instance per
// project (app id) when it is made, and the static operations that send events and user-profile
// changes to them, checked against the naming and value rules. Calls made before the client is
// started (or, with postponeTrack, before StartTrack) wait in a queue and are replayed in order.
// The component's settings come from the build settings when it wakes: "lumoAnalytics"
// {enableLog, networkType ("DEFAULT", "WIFI", "ALL"), postponeTrack, tokens [{appid,
// autoTrack}]}, the collector's address "analyticsServerUrl" and the app id "analyticsAppKey".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/analytics/lumo/IDynamicSuperProperties.h"
#include "game/analytics/lumo/LumoAnalyticsWrapper.h"
#include "game/analytics/lumo/LumoDateTime.h"
#include "game/analytics/lumo/NetworkType.h"
#include "game/analytics/lumo/PropertyValue.h"
#include "game/analytics/lumo/Token.h"

namespace LumoAnalytics {

class LumoAnalyticsAPI : public engine::Component {
 public:
  enum class EVENT_TYPE : int32_t {
    TRACK = 0,
    USER_SET = 1,
    USER_SET_ONCE = 2,
    USER_ADD = 3,
    USER_DEL = 4,
    USER_UNSET = 5
  };
  // One call made before the client was started.
  struct Event {
    EVENT_TYPE type = EVENT_TYPE::TRACK;
    std::string appId;
    std::string eventName;
    std::optional<Properties> properties;
    std::optional<std::vector<std::string>> propertiesList;
    std::optional<LumoDateTime> dateTime;
  };
  using WrapperPtr = std::shared_ptr<Wrapper::LumoAnalyticsWrapper>;

  // The component's settings (read from the build settings in Awake).
  bool enableLog = true;
  NetworkType networkType = NetworkType::DEFAULT;
  bool postponeTrack = false;
  std::string serverUrl;
  std::vector<Token> tokens{Token{}};
  std::string appkey;

  static LumoAnalyticsAPI* TA_instance;
  static bool tracking_enabled;
  // Whether the app has the focus (the client itself does not read it).
  static bool running;
  static bool initComplete;
  static std::string default_appid;
  static std::map<std::string, WrapperPtr> sInstances;
  static std::vector<std::string> sAutoTrackIDs;
  static std::shared_mutex instance_lock;
  static std::vector<Event> _queue;

  // Reads the settings and starts the instances.
  void Awake() override;
  // The app got or lost the focus: `running`, and the start and end events of the instances
  // that track them by themselves.
  void OnApplicationFocus(bool hasFocus);

  // The instance of that app id, else the default one, else none. Safe from any thread.
  static WrapperPtr getInstance(const std::string& appId);

  static void Track(const std::string& eventName, const std::string& appId = "");
  static void Track(const std::string& eventName, const Properties& properties,
                    const std::string& appId = "");
  static void Track(const std::string& eventName, const Properties& properties,
                    const LumoDateTime& date, const std::string& appId = "");
  static void UserSet(const Properties& properties, const std::string& appId = "");
  static void UserSetOnce(const Properties& properties, const std::string& appId = "");
  // Adds to numeric user properties; a value that is no number drops the whole call.
  static void UserAdd(const std::string& property, const PropertyValue& value,
                      const std::string& appId = "");
  static void UserAdd(const Properties& properties, const std::string& appId = "");
  static void UserUnset(const std::string& property, const std::string& appId = "");
  static void UserUnset(const std::vector<std::string>& properties, const std::string& appId = "");
  static void UserDelete(const std::string& appId = "");
  static void Identify(const std::string& uniqueId, const std::string& appId = "");
  static std::optional<std::string> GetDistinctId(const std::string& appId = "");
  static void Login(const std::string& account, const std::string& appId = "");
  static void Logout(const std::string& appId = "");
  static void Flush(const std::string& appId = "");
  static void SetSuperProperties(const Properties& superProperties, const std::string& appId = "");
  static void UnsetSuperProperty(const std::string& property, const std::string& appId = "");
  static std::optional<Properties> GetSuperProperties(const std::string& appId = "");
  static void ClearSuperProperties(const std::string& appId = "");
  static void TimeEvent(const std::string& eventName, const std::string& appId = "");
  static void SetNetworkType(NetworkType networkType, const std::string& appId = "");
  // The default instance's device id.
  static std::optional<std::string> GetDeviceId();
  static void SetDynamicSuperProperties(std::shared_ptr<IDynamicSuperProperties> provider,
                                        const std::string& appId = "");
  static void TrackAppInstall(const std::string& appId = "");
  static void OptOutTracking(const std::string& appId = "");
  static void OptOutTrackingAndDeleteUser(const std::string& appId = "");
  static void OptInTracking(const std::string& appId = "");
  static void EnableTracking(bool enabled, const std::string& appId = "");
  // A light instance sharing the collector of appId's instance; answers its new app id.
  static std::optional<std::string> CreateLightInstance(const std::string& appId = "");
  // Ends the wait of postponeTrack: replays the queue in order.
  static void StartTrack();

  // The events the instances with automatic tracking send at the app's start and end.
  static constexpr const char* kAppStartEvent = "app_start";
  static constexpr const char* kAppEndEvent = "app_end";

 private:
  static void Enqueue(Event event);
  // Whether a queueable call waits in the queue (it did when true).
  static bool Queued(EVENT_TYPE type, const std::string& appId, const std::string& eventName,
                     const Properties* properties, const std::vector<std::string>* names,
                     std::optional<LumoDateTime> date);
  static void Replay();
  // Puts the static state back to its start values when the App goes.
  static void ResetState();
  static void ResetOnTeardown();
  void ReadSettings();
  void TrackAppStart();
};

}  // namespace LumoAnalytics
