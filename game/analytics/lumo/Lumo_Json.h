// The analytics client's JSON: properties written as the JSON text the collector takes (members
// in order; a date-time as "yyyy-MM-dd HH:mm:ss.fff" in its own zone), and JSON text read back
// into properties (the collector's super properties).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/analytics/lumo/PropertyValue.h"

namespace LumoAnalytics::Utils {

class Lumo_Json {
 public:
  static std::string Serialize(const Properties& properties);
  static nlohmann::ordered_json ToJson(const PropertyValue& value);
  // The properties of a JSON object's text; none for anything else. Whole numbers come back
  // as 64-bit integers, others as doubles, lists as lists and nested objects as their text.
  static std::optional<Properties> Deserialize(const std::string& text);
  // A date-time as the collector reads it, in UTC for a UTC date and local time otherwise.
  static std::string FormatDate(const LumoDateTime& date);
};

}  // namespace LumoAnalytics::Utils
