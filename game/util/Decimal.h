// A decimal number with ten places after the point, kept as a whole number of 1e-10 units, so
// that money-like sums (the player's lifetime ad value) add up exactly instead of drifting the
// way binary floats do. The range is about ±9.2e8; sums and products beyond it stop at its ends.
#pragma once

#include <compare>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/util/JsonFields.h"

class Decimal {
 public:
  static constexpr int kPlaces = 10;
  static constexpr int64_t kUnitsPerOne = 10'000'000'000;

  constexpr Decimal() = default;
  static constexpr Decimal FromUnits(int64_t units) {
    Decimal d;
    d.units_ = units;
    return d;
  }
  // Plain decimal text: an optional sign, digits with at most one point ("12.5", "-0.25",
  // "7."), blanks around it. Places beyond the tenth are rounded half to even. Nothing for any
  // other text or a value beyond the range.
  static std::optional<Decimal> Parse(std::string_view text);
  // The decimal a double was written from: its shortest text, rounded to the places. Nothing
  // for NaN, the infinities and values beyond the range.
  static std::optional<Decimal> FromDouble(double value);

  constexpr int64_t Units() const { return units_; }
  // The nearest double.
  double ToDouble() const;
  // The shortest plain text: "0.08125", "12", "-3.5".
  std::string ToString() const;

  Decimal& operator+=(Decimal other);
  Decimal& operator-=(Decimal other);
  friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
  friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
  // The exact product, rounded half to even to the places.
  friend Decimal operator*(Decimal a, Decimal b);
  friend constexpr auto operator<=>(Decimal, Decimal) = default;

 private:
  int64_t units_ = 0;
};

// In JSON a decimal is a number (its nearest double, which reads back to the same decimal for
// up to 15 significant digits); a number or a number's text reads as one.
template <class Json>
void to_json(Json& j, const Decimal& d) {
  j = d.ToDouble();
}
template <class Json>
void from_json(const Json& j, Decimal& d) {
  std::optional<Decimal> read;
  if (j.is_number())
    read = Decimal::FromDouble(j.template get<double>());
  else if (j.is_string())
    read = Decimal::Parse(j.template get_ref<const std::string&>());
  else
    throw JsonFields::Unreadable("expected a number" + JsonFields::Found(j));
  if (!read) throw JsonFields::Unreadable("expected a decimal number within range");
  d = *read;
}
