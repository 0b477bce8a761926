// What the Adjust SDK is started with: the app token and environment, the log level, the app
// secret, the default tracker and the callback that gets the install's attribution.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/ads/AdjustAttribution.h"

class AdjustConfig {
 public:
  enum class Environment { Sandbox, Production };
  enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

  AdjustConfig(std::string appToken, Environment environment)
      : appToken(std::move(appToken)), environment(environment) {}

  void SetLogLevel(LogLevel level) { logLevel = level; }
  // The app secret: its id and its four parts.
  void SetAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4);
  void SetDefaultTracker(std::string tracker) { defaultTracker = std::move(tracker); }
  void SetAttributionChangedDelegate(std::function<void(const AdjustAttribution&)> delegate) {
    attributionChanged = std::move(delegate);
  }

  // The names the Android SDK takes ("production", "suppress" ...).
  static const char* EnvironmentName(Environment environment);
  static const char* LogLevelName(LogLevel level);

  std::string appToken;
  Environment environment;
  LogLevel logLevel = LogLevel::Info;
  int64_t secretId = 0;
  int64_t secretInfo[4] = {0, 0, 0, 0};
  std::string defaultTracker;
  std::function<void(const AdjustAttribution&)> attributionChanged;
};
