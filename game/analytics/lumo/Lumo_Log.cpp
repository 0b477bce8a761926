/*
 * Passes analytics messages to spdlog while one process-wide atomic switch is on; it starts off,
 * so lines logged earlier are dropped, not queued.
 */
#include "game/analytics/lumo/Lumo_Log.h"

#include <spdlog/spdlog.h>

#include <atomic>

namespace LumoAnalytics::Utils {

namespace {
// Read by the checker on whichever thread checks properties.
std::atomic<bool> enableLog{false};
}  // namespace

void Lumo_Log::EnableLog(bool enabled) {
  enableLog = enabled;
}

bool Lumo_Log::Enabled() {
  return enableLog;
}

void Lumo_Log::d(std::string_view message) {
  // Debug lines go out at info level; passing the message as an argument keeps braces in it from
  // being read as format fields.
  if (enableLog) spdlog::info("{}", message);
}

void Lumo_Log::w(std::string_view message) {
  if (enableLog) spdlog::warn("{}", message);
}

void Lumo_Log::e(std::string_view message) {
  if (enableLog) spdlog::error("{}", message);
}

}  // namespace LumoAnalytics::Utils
