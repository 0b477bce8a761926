/*
 * Converts single JSON values into the basic field types, accepting numbers and switches written
 * in other forms. The record, list and map readers in the header call these ReadValue overloads
 * for their basic values and put the member name or position in front of an Unreadable message.
 * Each overload assigns its output only after the checks pass, so a refused value leaves the field
 * as it was. The integer overloads share WholeNumber, and the float one builds on the double one.
 */
#include "game/util/JsonFields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/Math.h"

namespace JsonFields {

namespace {

// The result points into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A decimal number written as text ("12", " -3.5 ", "+1e3"); false for anything else.
bool TextToDouble(std::string_view text, double& out) {
  text = Trim(text);
  // from_chars takes a leading minus but no plus, so the plus is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The end check refuses trailing characters as in "12abc"; the finite check refuses "inf" and
  // "nan", which from_chars accepts.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A whole number within [lo, hi] from any JSON value that stands for one.
template <class Json>
int64_t WholeNumber(const Json& j, int64_t lo, int64_t hi) {
  if (j.is_boolean()) return j.template get<bool>() ? 1 : 0;
  // Must come before the is_number_integer test, which is true for unsigned values as well; a
  // value above the int64 maximum would turn negative there. The low bound needs no check because
  // both callers pass a negative one.
  if (j.is_number_unsigned()) {
    const uint64_t v = j.template get<uint64_t>();
    if (v > static_cast<uint64_t>(hi)) throw Unreadable("a whole number out of range");
    return static_cast<int64_t>(v);
  }
  if (j.is_number_integer()) {
    const int64_t v = j.template get<int64_t>();
    if (v < lo || v > hi) throw Unreadable("a whole number out of range");
    return v;
  }
  double d = 0;
  if (j.is_number_float()) {
    d = j.template get<double>();
  } else if (j.is_string()) {
    const std::string& text = j.template get_ref<const std::string&>();
    // Whole numbers as text are read exactly, beyond what a double holds.
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t exact = 0;
    // Keeps "9007199254740993" exact, where a double would give 9007199254740992. Text that does
    // not fit this form, such as "1e3" or "12.0", goes on to TextToDouble and the checks below.
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), exact);
    if (!t.empty() && ec == std::errc() && ptr == t.data() + t.size()) {
      if (exact < lo || exact > hi) throw Unreadable("a whole number out of range");
      return exact;
    }
    if (!TextToDouble(text, d))
      throw Unreadable("expected a whole number, found text that is no number");
  } else {
    throw Unreadable("expected a whole number" + Found(j));
  }
  if (!std::isfinite(d)) throw Unreadable("a whole number out of range");
  // 2.0 passes as 2, while 2.5 is refused rather than rounded.
  if (std::trunc(d) != d) throw Unreadable("expected a whole number, found a fraction");
  // The bounds as doubles: hi of int64 rounds up to 2^63, which is already out of range.
  if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0)
    throw Unreadable("a whole number out of range");
  // The range check comes first because converting an out-of-range double to an integer is
  // undefined. For int32 the upper limit is 2147483648, so 2147483647 still passes.
  return static_cast<int64_t>(d);
}

}  // namespace

template <class Json>
std::string Found(const Json& j) {
  return std::string(" (found ") + j.type_name() + ")";
}

template <class Json>
void ReadValue(const Json& j, std::string& out) {
  if (j.is_string()) {
    out = j.template get<std::string>();
    return;
  }
  // A number or a switch where text is expected stands for its own text.
  if (j.is_number() || j.is_boolean()) {
    out = j.dump();
    return;
  }
  throw Unreadable("expected text" + Found(j));
}

template <class Json>
void ReadValue(const Json& j, int32_t& out) {
  // The bounds passed to WholeNumber ensure that this narrowing loses nothing.
  out = static_cast<int32_t>(
      WholeNumber(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

template <class Json>
void ReadValue(const Json& j, int64_t& out) {
  out = WholeNumber(j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

template <class Json>
void ReadValue(const Json& j, double& out) {
  double d = 0;
  if (j.is_number()) {
    // The test for a string comes before get_ref, which would otherwise throw the library's own
    // exception instead of Unreadable.
    d = j.template get<double>();
  } else if (!j.is_string() || !TextToDouble(j.template get_ref<const std::string&>(), d)) {
    throw Unreadable(j.is_string() ? "expected a number, found text that is no number"
                                   : "expected a number" + Found(j));
  }
  if (!std::isfinite(d)) throw Unreadable("a number out of range");
  out = d;
}

template <class Json>
void ReadValue(const Json& j, float& out) {
  double d = 0;
  ReadValue(j, d);
  // Tested before the cast, since a double beyond the float range has no defined conversion.
  if (!engine::FitsFloat(d)) throw Unreadable("a number out of range");
  out = static_cast<float>(d);
}

template <class Json>
void ReadValue(const Json& j, bool& out) {
  if (j.is_boolean()) {
    out = j.template get<bool>();
    return;
  }
  if (j.is_number()) {
    // Any nonzero number counts as true, 0.5 included; text is stricter and must be one of the
    // four forms below, in any letter case.
    out = j.template get<double>() != 0;
    return;
  }
  if (j.is_string()) {
    std::string t(Trim(j.template get_ref<const std::string&>()));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "1") {
      out = true;
      return;
    }
    if (t == "false" || t == "0") {
      out = false;
      return;
    }
    throw Unreadable("expected true or false, found other text");
  }
  throw Unreadable("expected true or false" + Found(j));
}

double ShortestNumber(float v) {
  char buf[32];
  // Writing the float itself gives the fewest digits that identify it. 0.1f becomes "0.1" and is
  // read as the double 0.1, whereas widening it directly would give about 0.10000000149.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

// The template bodies live in this source file, so other files can link only to the instantiations
// listed here. A new basic overload needs its own line, and another JSON type needs its own use of
// the macro.
#define RP_JSON_FIELDS_FOR(Json)                      \
  template std::string Found(const Json&);            \
  template void ReadValue(const Json&, std::string&); \
  template void ReadValue(const Json&, int32_t&);     \
  template void ReadValue(const Json&, int64_t&);     \
  template void ReadValue(const Json&, float&);       \
  template void ReadValue(const Json&, double&);      \
  template void ReadValue(const Json&, bool&);
RP_JSON_FIELDS_FOR(nlohmann::json)
RP_JSON_FIELDS_FOR(nlohmann::ordered_json)
#undef RP_JSON_FIELDS_FOR

}  // namespace JsonFields
