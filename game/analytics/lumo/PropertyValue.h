// One property value of an analytics event or user profile: text, a date-time, a bool or a
// number (integers of 8 to 64 bits, signed or unsigned, single, double or decimal). A char, a
// list and no value at all can be held too, so that the checker can refuse them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "game/analytics/lumo/LumoDateTime.h"
#include "game/util/Decimal.h"

namespace LumoAnalytics {

class PropertyValue {
 public:
  using List = std::vector<PropertyValue>;
  using Storage = std::variant<std::monostate, std::string, LumoDateTime, bool, int8_t, int16_t,
                               int32_t, int64_t, uint8_t, uint16_t, uint32_t, uint64_t, float,
                               double, Decimal, char, List>;

  PropertyValue() = default;
  PropertyValue(const char* text) {
    if (text) v_ = std::string(text);
  }
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, PropertyValue> &&
           !std::is_same_v<std::decay_t<T>, const char*> && std::is_constructible_v<Storage, T>)
      PropertyValue(T&& value)
      : v_(std::forward<T>(value)) {}

  const Storage& Raw() const { return v_; }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  // A number of one of the numeric kinds (not a bool or a char).
  bool IsNumber() const;
  // The number as a double (0 for what is no number).
  double AsDouble() const;
  // The value as a warning shows it: the text itself, the number in its shortest form.
  std::string Describe() const;

  bool operator==(const PropertyValue& other) const = default;

 private:
  Storage v_;
};

// Properties by name, in the order they were given.
using Properties = nlohmann::ordered_map<std::string, PropertyValue>;

}  // namespace LumoAnalytics
