// The second analytics bridge: a thin pass-through to the ThinkingData client on the Java side
// of the maker's library (com.vemora.analytics.thinking.ThinkingManager). The game starts it
// at activation and hands it the install's Adjust attribution; the rest is there for the pages,
// clicks and ad counters the library can report.
#pragma once

#include <string>
#include <vector>

#include "bridge/java/JavaObject.h"

namespace Brightwell {

class BwAnalytics {
 public:
  static constexpr const char* kJavaClass = "com.vemora.analytics.thinking.ThinkingManager";

  // The Java object, asked of the class's static "instance" when first used in a run and kept.
  static bridge::java::JavaObjectPtr AnalyitcsInstance();
  // The running Android activity, as the engine exposes it.
  static bridge::java::JavaObjectPtr currentlyActivity();

  // Starts the client with the application context, the app's name, its app id and the SDK
  // server's base address.
  static void InitBwAnalytics(const std::string& appName, const std::string& appId,
                              const std::string& url);
  // User properties as JSON text; once: kept when already set.
  static void SetUserProperty(const std::string& userProperty, bool once);
  static void UpdateTrackerNetwork(const std::string& network, const std::string& campaign,
                                   const std::string& adGroup, const std::string& creative);
  // The client's distinct id; "" without the Java object.
  static std::string GetDeviceId();

  // Page views, clicks and showings by page; args go as the JSON text of the list ("" when
  // empty).
  static void LogLaunchWithType(const std::string& type, const std::string& reason,
                                const std::vector<std::string>& args = {});
  static void LogPageViewBeginEventWithPage(const std::string& page,
                                            const std::vector<std::string>& args = {});
  static void LogPageViewEndEventWithPage(const std::string& page,
                                          const std::vector<std::string>& args = {});
  static void LogClickEventWithPage(const std::string& page, const std::string& container,
                                    const std::string& action,
                                    const std::vector<std::string>& args = {});
  static void LogShowEventWithPage(const std::string& page, const std::string& container,
                                   const std::string& action,
                                   const std::vector<std::string>& args = {});
  static void LogTaskEventWithPageNew(const std::string& page, const std::string& container,
                                      const std::string& action, bool status,
                                      const std::vector<std::string>& args = {});
  // The ad variant: args is text already and goes unchanged.
  static void LogTaskEventWithPage(const std::string& page, const std::string& container,
                                   const std::string& action, bool status,
                                   const std::string& args = "");

  static void AddUserProperty(const std::string& userProperty);
  static void UpdateUserProperty();
  static void ResetSession();
  static void IncreaseRewardShowCount();
  static void IncreaseInterstitialShowCount();
  static void IncreaseNativeShowCount();
  static void IncreaseBannerShowCount();
  static void IncreaseSplashShowCount();

  // A list argument as the client takes it: the JSON text of the list, "" for an empty one.
  static std::string ArgsText(const std::vector<std::string>& args);
};

}  // namespace Brightwell
