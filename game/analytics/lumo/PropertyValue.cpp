/*
 * Answers questions about a held value by visiting the variant, with the branch for each kind
 * chosen at compile time. IsNumber and AsDouble share kNumeric and add Decimal to it, so a new
 * numeric kind must fit both.
 */
#include "game/analytics/lumo/PropertyValue.h"

#include <fmt/format.h>

namespace LumoAnalytics {

namespace {
// is_arithmetic is also true for bool and char, hence the exclusions; int8_t is a type distinct
// from char and still counts.
template <class T>
constexpr bool kNumeric =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;
}

bool PropertyValue::IsNumber() const {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        return kNumeric<T> || std::is_same_v<T, Decimal>;
      },
      v_);
}

// The 0 for other kinds looks like a real zero, so ask IsNumber first. Large 64-bit integers
// round: 9007199254740993 gives 9007199254740992.
double PropertyValue::AsDouble() const {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (kNumeric<T>)
          return static_cast<double>(v);
        else if constexpr (std::is_same_v<T, Decimal>)
          return v.ToDouble();
        else
          return 0;
      },
      v_);
}

std::string PropertyValue::Describe() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // The first match wins, so the 8-bit kinds are caught before kNumeric, which covers them
        // too. Date-times, lists and empty values give an empty text.
        if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t>)
          return std::to_string(static_cast<int>(v));
        else if constexpr (kNumeric<T>)
          return fmt::format("{}", v);
        else if constexpr (std::is_same_v<T, Decimal>)
          return v.ToString();
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "True" : "False";
        else if constexpr (std::is_same_v<T, char>)
          return std::string(1, v);
        else
          return "";
      },
      v_);
}

}  // namespace LumoAnalytics
