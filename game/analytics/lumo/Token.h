// One collector project the analytics client reports to: its app id and whether its instance
// tracks the app's start and end by itself.
#pragma once

#include <string>

namespace LumoAnalytics {

struct Token {
  std::string appid;
  bool autoTrack = false;
};

}  // namespace LumoAnalytics
