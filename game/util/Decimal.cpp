/*
 * Turns decimal text into a whole count of 1e-10 units, prints such counts back and calculates
 * with them. Parse is the one entry from text, and FromDouble goes through it too, so both round
 * alike. Parsing refuses a value outside the int64 range, while sums and products stop at its
 * ends. Intermediate results are 128 bits wide, so the range is checked after the calculation
 * rather than lost to overflow.
 */
#include "game/util/Decimal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t Clamp(Wide v) {
  if (v > kMax) return kMax;
  if (v < kMin) return kMin;
  return static_cast<int64_t>(v);
}

// q = n / d rounded half to even (d > 0).
Wide DivideHalfEven(Wide n, Wide d) {
  // C++ division cuts toward zero, so a negative n leaves a negative remainder; the correction
  // moves q down to the floor. For -25 / 10, q = -2 and r = -5 become -3 and 5, a tie with q odd,
  // so the result is -2.
  Wide q = n / d;
  Wide r = n % d;
  if (r < 0) {
    r += d;
    q -= 1;
  }
  // Now n = q * d + r with 0 <= r < d.
  if (2 * r > d || (2 * r == d && (q % 2 != 0))) q += 1;
  return q;
}

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The value in units, the first digit past the places and whether any later one is not 0.
  Wide units = 0;
  // Counts the places taken into units, then goes to kPlaces + 1 once firstDropped is set, so
  // later digits only matter through restDropped.
  int places = -1;  // -1: before the point
  int digits = 0;
  int firstDropped = 0;
  bool restDropped = false;
  for (char c : text) {
    if (c == '.') {
      if (places >= 0) return std::nullopt;
      places = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    const int digit = c - '0';
    if (places < 0) {
      units = units * 10 + digit;
      // Far beyond the range already: stop before the wide value could overflow.
      if (units > Wide(kMax)) return std::nullopt;
    } else if (places < kPlaces) {
      units = units * 10 + digit;
      ++places;
    } else if (places == kPlaces) {
      firstDropped = digit;
      ++places;
    } else if (digit != 0) {
      restDropped = true;
    }
  }
  // Refuses empty text, a lone sign and a lone point.
  if (digits == 0) return std::nullopt;
  // Scales up for the places not written: "12.5" holds 125 with one place and gains nine zeros,
  // giving 125000000000 units.
  for (int p = std::max(places, 0); p < kPlaces; ++p) units *= 10;
  // Rounds the magnitude before the sign is applied. "0.00000000015" has units 1 and firstDropped
  // 5, an exact tie, and goes to the even 2.
  if (firstDropped > 5 || (firstDropped == 5 && (restDropped || units % 2 != 0))) units += 1;
  if (negative) units = -units;
  // Checked after the sign, because the negative end reaches one unit further than the positive
  // one.
  if (units > Wide(kMax) || units < Wide(kMin)) return std::nullopt;
  return FromUnits(static_cast<int64_t>(units));
}

std::optional<Decimal> Decimal::FromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (std::fabs(value) >= 1e10) return std::nullopt;
  // Fixed notation writes out each leading zero, so a tiny double takes over 300 characters.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;
  return Parse(std::string_view(buf, static_cast<size_t>(end - buf)));
}

double Decimal::ToDouble() const {
  // Reading the text back rounds once; converting units_ to double and then dividing could round
  // twice.
  const std::string text = ToString();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string Decimal::ToString() const {
  const bool negative = units_ < 0;
  // The magnitude as unsigned, so that the smallest value has one too.
  const uint64_t magnitude =
      negative ? uint64_t(0) - static_cast<uint64_t>(units_) : static_cast<uint64_t>(units_);
  const uint64_t whole = magnitude / static_cast<uint64_t>(kUnitsPerOne);
  uint64_t fraction = magnitude % static_cast<uint64_t>(kUnitsPerOne);
  std::string text = negative ? "-" : "";
  text += std::to_string(whole);
  if (fraction != 0) {
    std::string places = std::to_string(fraction);
    // Restores the leading zeros that to_string leaves out: 812500000 becomes "0812500000", then
    // loses its trailing zeros and prints as ".08125".
    places.insert(0, static_cast<size_t>(kPlaces) - places.size(), '0');
    while (places.back() == '0') places.pop_back();
    text += "." + places;
  }
  return text;
}

Decimal& Decimal::operator+=(Decimal other) {
  units_ = Clamp(Wide(units_) + Wide(other.units_));
  return *this;
}

Decimal& Decimal::operator-=(Decimal other) {
  units_ = Clamp(Wide(units_) - Wide(other.units_));
  return *this;
}

Decimal operator*(Decimal a, Decimal b) {
  // The product counts 1e-20 units, so one division by kUnitsPerOne brings it back to 1e-10 units.
  const Wide product = Wide(a.units_) * Wide(b.units_);
  return Decimal::FromUnits(Clamp(DivideHalfEven(product, Decimal::kUnitsPerOne)));
}
