/*
 * Decides whether names and values are fit for analytics. CheckProperties takes the entries in
 * order, testing the key with CheckString and then the value with CheckValue, and stops at the
 * first failure. The functions hold no state: callers get a bool, and the reason goes to Lumo_Log,
 * so a refusal is silent while that switch is off. MergeProperties checks nothing.
 */
#include "game/analytics/lumo/Lumo_PropertiesChecker.h"

#include <cmath>

#include "game/analytics/lumo/Lumo_Log.h"

namespace LumoAnalytics::Utils {

namespace {

constexpr size_t kMaxNameLength = 50;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What a value of each kind must satisfy besides its kind; false (with the warning) otherwise.
bool CheckValue(const PropertyValue& value) {
  if (value.Is<std::string>()) {
    const std::string& text = std::get<std::string>(value.Raw());
    // The size counts bytes, not characters: at three bytes each, 682 Chinese characters (2046
    // bytes) pass and 683 do not.
    if (text.size() > Lumo_PropertiesChecker::kMaxTextBytes) {
      Lumo_Log::w("TA.PropertiesChecker - the string is too long: " + text);
      return false;
    }
    return true;
  }
  if (value.IsNumber()) {
    // A NaN would compare as within the range and reach the collector as no JSON number.
    const double number = value.AsDouble();
    // Infinities fail the range test by themselves. The integer 9999999999999 passes, while
    // 10000000000000 is refused.
    if (std::isnan(number) || number > Lumo_PropertiesChecker::kMaxNumber ||
        number < -Lumo_PropertiesChecker::kMaxNumber) {
      Lumo_Log::w("TA.PropertiesChecker - number value is invalid: " + value.Describe() +
                  ", 数据范围是-9E15至9E15，小数点最多保留3位");
      return false;
    }
    return true;
  }
  // These kinds have no further limit; an empty value, a char or a list falls through to the
  // refusal.
  if (value.Is<bool>() || value.Is<LumoDateTime>()) return true;
  Lumo_Log::w(
      "TA.PropertiesChecker - property values must be one of: string, numberic, Boolean, "
      "DateTime");
  return false;
}

}  // namespace

bool Lumo_PropertiesChecker::CheckString(const std::string& name) {
  if (name.empty()) {
    Lumo_Log::w("TA.PropertiesChecker - the string is null");
    return false;
  }
  // front() needs the empty check above. The loop then starts at the second character, so "a1#"
  // passes and "1a" fails.
  bool valid = name.size() <= kMaxNameLength && IsLetter(name.front());
  for (size_t i = 1; valid && i < name.size(); ++i) {
    const char c = name[i];
    valid = IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '#';
  }
  if (!valid)
    Lumo_Log::w("TA.PropertiesChecker - the string is invalid for TA: " + name +
                ", 事件名和属性名规则: 必须以字母开头，只能包含：数字，字母（忽略大小写）和下划线"
                "“_”，长度最大为50个字符。请注意配置时不要带有空格。");
  return valid;
}

bool Lumo_PropertiesChecker::CheckProperties(const Properties* properties) {
  if (!properties) return true;
  for (const auto& [name, value] : *properties)
    if (!CheckString(name) || !CheckValue(value)) return false;
  return true;
}

bool Lumo_PropertiesChecker::CheckProperteis(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!CheckString(name)) return false;
  return true;
}

bool Lumo_PropertiesChecker::IsNumeric(const PropertyValue& value) {
  return value.IsNumber();
}

void Lumo_PropertiesChecker::MergeProperties(const Properties* source, Properties& dest) {
  if (!source) return;
  // A key already in dest keeps its place in the order and only its value changes; new keys go to
  // the end.
  for (const auto& [name, value] : *source) dest[name] = value;
}

}  // namespace LumoAnalytics::Utils
