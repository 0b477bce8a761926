/*
 * Fills in the app secret and turns the environment and log level enums into the text that
 * Adjust::Start passes to Java.
 */
#include "game/ads/AdjustConfig.h"

void AdjustConfig::SetAppSecret(int64_t id, int64_t info1, int64_t info2, int64_t info3,
                                int64_t info4) {
  secretId = id;
  secretInfo[0] = info1;
  secretInfo[1] = info2;
  secretInfo[2] = info3;
  secretInfo[3] = info4;
}

const char* AdjustConfig::EnvironmentName(Environment environment) {
  return environment == Environment::Production ? "production" : "sandbox";
}

const char* AdjustConfig::LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Verbose:
      return "verbose";
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
    case LogLevel::Assert:
      return "assert";
    case LogLevel::Suppress:
      return "suppress";
  }
  // Reached only by a value cast from outside the enum, since each case returns; it matches the
  // default level of a new configuration.
  return "info";
}
