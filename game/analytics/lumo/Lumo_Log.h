// The analytics client's own log: debug, warning and error lines, written to the error log only
// while its switch is on (the component switches it off when it starts).
#pragma once

#include <string_view>

namespace LumoAnalytics::Utils {

class Lumo_Log {
 public:
  static void EnableLog(bool enabled);
  static bool Enabled();
  static void d(std::string_view message);
  static void w(std::string_view message);
  static void e(std::string_view message);
};

}  // namespace LumoAnalytics::Utils
