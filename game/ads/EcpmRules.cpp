/*
 * Turns the text lists of the configuration and the player record into numbers, and numbers into
 * codes and levels. Everything is a pure function of its arguments, with no shared state. Parts
 * does the splitting and Number the strict parsing. The record's path runs from LastThreeWith,
 * which writes the "_" text, to LastThreeAverage, which reads it back. An average is then placed
 * between boundaries by AttributionCode through Band.
 */
#include "game/ads/EcpmRules.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// Text to a finite number, the whole text (blanks around it allowed).
std::optional<double> Number(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  // std::from_chars takes a leading minus but no plus, so the plus is stepped over by hand.
  if (first < last && *first == '+') ++first;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Three rules beyond the parse: blank text fails, leftover characters fail ("1.5x" stops before
  // the x), and the "inf" and "nan" that from_chars accepts are refused.
  if (first == last || ec != std::errc() || ptr != last || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> EcpmRules::Parts(const std::string& list, char sep) {
  std::vector<std::string> parts;
  if (list.empty()) return parts;
  size_t begin = 0;
  while (true) {
    // Empty parts are kept: "a,,b" gives three parts and "a," gives two.
    const size_t at = list.find(sep, begin);
    parts.push_back(list.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
    if (at == std::string::npos) break;
    begin = at + 1;
  }
  return parts;
}

std::optional<std::vector<double>> EcpmRules::Numbers(const std::string& list, char sep) {
  std::vector<double> values;
  for (const std::string& part : Parts(list, sep)) {
    const std::optional<double> v = Number(part);
    // One bad part voids the whole list, so "1,,2" gives nothing, while an empty list gives an
    // empty vector.
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

double EcpmRules::EcpmValue(const std::string& text) {
  return Number(text).value_or(0);
}

double EcpmRules::AverageOfEcpms(const std::vector<std::string>& values) {
  double sum = 0;
  int n = 0;
  for (const std::string& v : values) {
    // Only the exact text "0" is left out: "0_6_12" averages to 9, but "0.0" or unreadable text
    // counts as a 0 and lowers the average.
    if (v == "0") continue;
    sum += EcpmValue(v);
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

std::string EcpmRules::LastThreeWith(const std::string& lastThree, const std::string& ecpm) {
  const std::string e = ecpm.empty() ? "0" : ecpm;
  if (lastThree.empty()) return e;
  std::vector<std::string> values = Parts(lastThree, '_');
  // Only the last three are kept: the oldest go first.
  while (values.size() >= 3) values.erase(values.begin());
  // At most two old values are left here, so "3_5_8" with "6" becomes "5_8_6".
  values.push_back(e);
  return std::accumulate(std::next(values.begin()), values.end(), values.front(),
                         [](std::string a, const std::string& b) { return a + "_" + b; });
}

double EcpmRules::LastThreeAverage(const std::string& lastThree) {
  if (lastThree.empty()) return -1000;
  return AverageOfEcpms(Parts(lastThree, '_'));
}

std::string EcpmRules::AttributionCode(double average, const std::vector<double>& boundaries,
                                       const std::vector<std::string>& codes) {
  if (boundaries.empty()) return "";
  size_t index = 0;
  if (average < boundaries.front()) {
    index = 0;
  } else if (average > boundaries.back()) {
    index = boundaries.size();
  } else {
    // With boundaries 10, 20, 30 an average of 15 lies in band 0 and takes codes[1], and 35 took
    // codes[3] above; a full code list is thus one longer than the boundaries.
    const std::optional<size_t> band = Band(average, boundaries);
    if (!band) return "";  // exactly the last boundary
    index = *band + 1;
  }
  return index < codes.size() ? codes[index] : "";
}

std::optional<size_t> EcpmRules::Band(double x, const std::vector<double>& bounds) {
  // Written as i + 1 < size so that an empty list does not wrap around below zero.
  for (size_t i = 0; i + 1 < bounds.size(); ++i)
    if (bounds[i] <= x && x < bounds[i + 1]) return i;
  return std::nullopt;
}

int EcpmRules::ClickLevel(float rate, const std::vector<double>& rates) {
  if (rates.size() < 4) return -1;
  float r[4];
  // The rates are narrowed to float to match rate: 0.7f is slightly below the double 0.7 and would
  // otherwise miss its own threshold.
  for (int i = 0; i < 4; ++i) r[i] = static_cast<float>(rates[static_cast<size_t>(i)]);
  if (r[0] <= rate && rate < r[1]) return 0;
  if (r[1] <= rate && rate < r[2]) return 1;
  if (r[2] <= rate && rate < r[3]) return 2;
  if (rate >= r[3]) return 3;
  return -1;
}

int EcpmRules::RepeatLevel(int32_t run, const std::vector<double>& counts) {
  for (size_t i = 0; i < counts.size() && i < 3; ++i)
    if (counts[i] == static_cast<double>(run)) return static_cast<int>(i);
  return -1;
}
