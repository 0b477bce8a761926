#include "game/server/RecordReader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

const nlohmann::json* Find(const nlohmann::json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

double Number(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    double out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
  }
  throw RecordReader::Unreadable("not a number");
}

int64_t Integer(const nlohmann::json& v, int64_t lo, int64_t hi) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))
      throw RecordReader::Unreadable("out of range");
    const int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) throw RecordReader::Unreadable("out of range");
    return n;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    int64_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty() && out >= lo && out <= hi)
      return out;
    throw RecordReader::Unreadable("not an integer");
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::trunc(d) == d && d >= static_cast<double>(lo) && d <= static_cast<double>(hi))
      return static_cast<int64_t>(d);
  }
  throw RecordReader::Unreadable("not an integer");
}

}  // namespace

nlohmann::json RecordReader::Unwrap(const nlohmann::json& value) {
  if (value.is_string()) return nlohmann::json::parse(value.get<std::string>());
  return value;
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, std::string& out) {
  const nlohmann::json* v = Find(obj, name);
  if (!v) return;
  if (v->is_string())
    out = v->get<std::string>();
  else if (v->is_number())
    out = v->dump();
  else
    throw Unreadable("not a text");
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, int32_t& out) {
  if (const nlohmann::json* v = Find(obj, name))
    out = static_cast<int32_t>(
        Integer(*v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, int64_t& out) {
  if (const nlohmann::json* v = Find(obj, name))
    out = Integer(*v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, float& out) {
  if (const nlohmann::json* v = Find(obj, name)) out = static_cast<float>(Number(*v));
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, double& out) {
  if (const nlohmann::json* v = Find(obj, name)) out = Number(*v);
}

void RecordReader::Member(const nlohmann::json& obj, const char* name, bool& out) {
  const nlohmann::json* v = Find(obj, name);
  if (!v) return;
  if (v->is_boolean())
    out = v->get<bool>();
  else if (v->is_number_integer() || v->is_number_unsigned())
    out = v->get<int64_t>() != 0;
  else
    throw Unreadable("not a bool");
}
