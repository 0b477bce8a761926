// When the collector may send its batches: on the default networks, on Wi-Fi only, or on any.
#pragma once

#include <cstdint>

namespace LumoAnalytics {

enum class NetworkType : int32_t { DEFAULT = 1, WIFI = 2, ALL = 3 };

}  // namespace LumoAnalytics
