// The naming and value rules of analytics events and properties: a name is a letter and up to 49
// letters, digits, "_" or "#"; a value is text of at most 2048 UTF-8 bytes, a date-time, a bool
// or a number within ±9999999999999.998. What breaks a rule is refused with a warning.
#pragma once

#include <string>
#include <vector>

#include "game/analytics/lumo/PropertyValue.h"

namespace LumoAnalytics::Utils {

class Lumo_PropertiesChecker {
 public:
  static constexpr size_t kMaxTextBytes = 2048;
  static constexpr double kMaxNumber = 9999999999999.998;

  // An event, property or super-property name.
  static bool CheckString(const std::string& name);
  // Every entry in order; the first that fails rejects the map. A missing map (null) passes.
  static bool CheckProperties(const Properties* properties);
  static bool CheckProperties(const Properties& properties) { return CheckProperties(&properties); }
  // Every name of the list.
  static bool CheckProperteis(const std::vector<std::string>& names);
  static bool IsNumeric(const PropertyValue& value);
  // Writes every entry of source into dest, replacing a key dest has; null changes nothing.
  static void MergeProperties(const Properties* source, Properties& dest);
};

}  // namespace LumoAnalytics::Utils
