// A date-time as the analytics client takes it for an event: the instant and what it was
// given as (a UTC date, a local one or one of no stated kind), which picks the zone the
// collector files the event under.
#pragma once

#include <chrono>
#include <cstdint>

namespace LumoAnalytics {

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

struct LumoDateTime {
  std::chrono::system_clock::time_point time{};
  DateTimeKind kind = DateTimeKind::Local;

  bool operator==(const LumoDateTime&) const = default;
};

}  // namespace LumoAnalytics
