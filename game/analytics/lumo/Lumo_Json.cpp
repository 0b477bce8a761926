/*
 * Converts property values to JSON text for the collector and JSON text back to property values.
 * Writing goes from Serialize through ToJson, which recurses into lists; reading goes from
 * Deserialize through FromJson, which does the same. The trip is not symmetric: dates come back as
 * plain strings and nested objects as their JSON text. Parsing runs without exceptions, so bad
 * text shows up as a discarded value that has to be tested.
 */
#include "game/analytics/lumo/Lumo_Json.h"

#include <fmt/format.h>

#include <cstdint>
#include <ctime>

namespace LumoAnalytics::Utils {

namespace {

PropertyValue FromJson(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::string:
      return j.get<std::string>();
    case nlohmann::ordered_json::value_t::boolean:
      return j.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
      return j.get<int64_t>();
    case nlohmann::ordered_json::value_t::number_unsigned:
      // The reader takes every whole number without a sign as unsigned.
      if (j.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) return j.get<int64_t>();
      // Only numbers above INT64_MAX get here, such as 9223372036854775808; smaller ones were
      // returned as signed.
      return j.get<uint64_t>();
    case nlohmann::ordered_json::value_t::number_float:
      return j.get<double>();
    case nlohmann::ordered_json::value_t::array: {
      PropertyValue::List list;
      for (const auto& item : j) list.push_back(FromJson(item));
      return list;
    }
    case nlohmann::ordered_json::value_t::object:
      return j.dump();
    default:
      // JSON null becomes an empty value, which ToJson writes as null again.
      return {};
  }
}

// A float as the number it was written as (0.1f is 0.1, not 0.10000000149011612).
double Shortest(float f) {
  return std::stod(fmt::format("{}", f));
}

}  // namespace

std::string Lumo_Json::FormatDate(const LumoDateTime& date) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const int64_t ms = duration_cast<milliseconds>(date.time.time_since_epoch()).count();
  // Rounds down for times before 1970, since plain division rounds toward zero and would leave
  // negative milliseconds. For ms = -1, (-1 - 999) / 1000 gives -1 and the remainder is 999,
  // printed as ".999".
  const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (date.kind == DateTimeKind::Utc)
    gmtime_r(&t, &tm);
  else
    localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return fmt::format("{}.{:03}", buf, ms - seconds * 1000);
}

nlohmann::ordered_json Lumo_Json::ToJson(const PropertyValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return nullptr;
        else if constexpr (std::is_same_v<T, LumoDateTime>)
          return FormatDate(v);
        else if constexpr (std::is_same_v<T, Decimal>) {
          // Parsing the decimal's text keeps a whole number whole, so "12" is written as 12 and
          // not 12.0. Text that is no JSON number falls back to the double.
          nlohmann::ordered_json number =
              nlohmann::ordered_json::parse(v.ToString(), nullptr, false);
          return number.is_discarded() ? nlohmann::ordered_json(v.ToDouble()) : number;
        } else if constexpr (std::is_same_v<T, float>)
          return Shortest(v);
        else if constexpr (std::is_same_v<T, char>)
          return std::string(1, v);
        else if constexpr (std::is_same_v<T, PropertyValue::List>) {
          nlohmann::ordered_json list = nlohmann::ordered_json::array();
          for (const PropertyValue& item : v) list.push_back(ToJson(item));
          return list;
        } else
          return v;
      },
      value.Raw());
}

std::string Lumo_Json::Serialize(const Properties& properties) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, value] : properties) object[name] = ToJson(value);
  return object.dump();
}

std::optional<Properties> Lumo_Json::Deserialize(const std::string& text) {
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  // Valid JSON that is no object, such as "[1]", also gives nullopt, while "{}" gives an empty set
  // of properties.
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  Properties properties;
  for (const auto& [name, value] : j.items()) properties[name] = FromJson(value);
  return properties;
}

}  // namespace LumoAnalytics::Utils
