// The analytics client's naming and value rules with their warnings, and its JSON: properties
// written as the collector reads them and read back from its text.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/analytics/lumo/Lumo_Json.h"
#include "game/analytics/lumo/Lumo_Log.h"
#include "game/analytics/lumo/Lumo_PropertiesChecker.h"
#include "support/LogCapture.h"

namespace LumoAnalytics {
// Values in failure messages as the collector would read them.
void PrintTo(const PropertyValue& value, std::ostream* os) {
  *os << Utils::Lumo_Json::ToJson(value).dump();
}
}  // namespace LumoAnalytics

namespace {

using LumoAnalytics::DateTimeKind;
using LumoAnalytics::LumoDateTime;
using LumoAnalytics::Properties;
using LumoAnalytics::PropertyValue;
using LumoAnalytics::Utils::Lumo_Json;
using LumoAnalytics::Utils::Lumo_Log;
using LumoAnalytics::Utils::Lumo_PropertiesChecker;

// Follows the offending name in the warning, hence the leading comma. The expected text is
// compared byte for byte, so even a changed full-width mark in the checker's message has to be
// matched here.
constexpr const char* kNameRule =
    ", 事件名和属性名规则: "
    "必须以字母开头，只能包含：数字，字母（忽略大小写）和下划线“_”，长度最大为"
    "50个字符。请注意配置时不要带有空格。";
// Complete in itself, prefix included: a value of a refused type is not quoted in its warning,
// unlike an overlong text or an out-of-range number.
constexpr const char* kTypeRule =
    "TA.PropertiesChecker - property values must be one of: string, numberic, Boolean, DateTime";
constexpr const char* kNumberRule = ", 数据范围是-9E15至9E15，小数点最多保留3位";

// The checker's warnings, with the client's log switched on.
struct CheckerTest : testing::Test {
  // Members are built before this body and destroyed after the destructor's body, so the capture
  // is in place for as long as the log is on. The switch is static, and turning it off again keeps
  // it from leaking into later tests.
  CheckerTest() { Lumo_Log::EnableLog(true); }
  ~CheckerTest() override { Lumo_Log::EnableLog(false); }
  testing_support::LogCapture log;
};

// Text for the length limit, which counts bytes and not characters.
std::string Chinese(size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) text += "中";  // 3 bytes each
  return text;
}

TEST_F(CheckerTest, NamesAreALetterAndUpTo49LettersDigitsUnderscoresOrHashes) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Fifty characters pass ("a" and 49 more) and 51 fail. Chinese letters are refused, and '#' is
  // accepted inside a name but not as its first character. In "ltv0.1_adjust" the dot alone is at
  // fault.
  const Case cases[] = {
      {"a", true},
      {"a" + std::string(49, 'b'), true},
      {"level_1", true},
      {"a#b", true},
      {"Ecpm9", true},
      {"_a", false},
      {"1a", false},
      {"#a", false},
      {"a b", false},
      {"a" + std::string(50, 'b'), false},
      {"ltv0.1_adjust", false},
      {"等级", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture accumulates, so it is emptied before each case. The exact comparison then also
    // shows that a bad name logs one line and a good one nothing.
    log.Clear();
    EXPECT_EQ(Lumo_PropertiesChecker::CheckString(c.name), c.valid);
    EXPECT_EQ(log.Text(), c.valid ? ""
                                  : "TA.PropertiesChecker - the string is invalid for TA: " +
                                        c.name + kNameRule + "\n");
  }
  log.Clear();
  // An empty name is reported as null, without the naming rule.
  EXPECT_FALSE(Lumo_PropertiesChecker::CheckString(""));
  EXPECT_EQ(log.Text(), "TA.PropertiesChecker - the string is null\n");
  // One bad name, here the space in "b 2", fails the whole list.
  EXPECT_TRUE(Lumo_PropertiesChecker::CheckProperteis({"a", "b_2"}));
  EXPECT_FALSE(Lumo_PropertiesChecker::CheckProperteis({"a", "b 2"}));
}

TEST_F(CheckerTest, ValuesAreTextDatesBoolsOrNumbersWithinTheirLimits) {
  struct Case {
    const char* what;
    PropertyValue value;
    std::string warning;  // "" when the value passes
  };
  const std::string longest(2048, 'x');
  // The limits are tried from both sides. 682 * 3 + 2 = 2048 bytes pass, while 683 * 3 = 2049
  // fail. Numbers pass up to 9999999999999.99 in either direction, so 1e13, only 0.01 further,
  // fails. The unsigned maximum has to be printed with its exact digits; a detour through double
  // would end in 616. NaN is neither below nor above a limit, yet must be rejected. A char counts
  // as neither text nor number.
  const Case cases[] = {
      {"text of 2048 bytes", longest, ""},
      {"text of 2049 bytes", longest + "x",
       "TA.PropertiesChecker - the string is too long: " + longest + "x"},
      {"683 Chinese characters", Chinese(683),
       "TA.PropertiesChecker - the string is too long: " + Chinese(683)},
      {"682 Chinese characters and two letters", Chinese(682) + "xx", ""},
      {"the largest number", 9999999999999.99, ""},
      {"the smallest number", -9999999999999.99, ""},
      {"1e13", 1e13,
       "TA.PropertiesChecker - number value is invalid: 10000000000000" + std::string(kNumberRule)},
      {"a 64-bit unsigned beyond it", std::numeric_limits<uint64_t>::max(),
       "TA.PropertiesChecker - number value is invalid: 18446744073709551615" +
           std::string(kNumberRule)},
      {"NaN", std::nan(""),
       "TA.PropertiesChecker - number value is invalid: nan" + std::string(kNumberRule)},
      {"a float", 0.25f, ""},
      {"a decimal", *Decimal::Parse("12.345"), ""},
      {"an 8-bit integer", int8_t{-7}, ""},
      {"a 16-bit unsigned", uint16_t{65535}, ""},
      {"a bool", true, ""},
      {"a date-time", LumoDateTime{}, ""},
      {"a char", 'x', kTypeRule},
      {"a list", PropertyValue::List{1, 2}, kTypeRule},
      {"no value", PropertyValue(), kTypeRule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    Properties properties;
    // "p" is a valid name, so only the value can cause a warning.
    properties["p"] = c.value;
    EXPECT_EQ(Lumo_PropertiesChecker::CheckProperties(properties), c.warning.empty());
    EXPECT_EQ(log.Text(), c.warning.empty() ? "" : c.warning + "\n");
  }
  // The type held decides, not the look of the value: "5", '5' and true are no numbers here,
  // although C++ counts char and bool among its integral types.
  EXPECT_TRUE(Lumo_PropertiesChecker::IsNumeric(*Decimal::Parse("1.5")));
  EXPECT_TRUE(Lumo_PropertiesChecker::IsNumeric(uint64_t{3}));
  EXPECT_FALSE(Lumo_PropertiesChecker::IsNumeric("5"));
  EXPECT_FALSE(Lumo_PropertiesChecker::IsNumeric(true));
  EXPECT_FALSE(Lumo_PropertiesChecker::IsNumeric('5'));
}

TEST_F(CheckerTest, TheFirstFailingEntryRejectsTheMapAndAMissingMapPasses) {
  Properties properties;
  // Entries keep the order they were added in: "ok" passes, "_bad" fails by its name, and the
  // check ends before "worse".
  properties["ok"] = 1;
  properties["_bad"] = 2;
  properties["worse"] = 'c';
  EXPECT_FALSE(Lumo_PropertiesChecker::CheckProperties(properties));
  // Only the first fault is reported: the char after it is not looked at.
  EXPECT_EQ(log.Text(), std::string("TA.PropertiesChecker - the string is invalid for TA: _bad") +
                            kNameRule + "\n");
  EXPECT_TRUE(Lumo_PropertiesChecker::CheckProperties(nullptr));
  EXPECT_TRUE(Lumo_PropertiesChecker::CheckProperties(Properties{}));

  // With the client's log off the rules hold as before, silently.
  Lumo_Log::EnableLog(false);
  // Drops the warning of the first call, which would otherwise still be in the capture.
  log.Clear();
  EXPECT_FALSE(Lumo_PropertiesChecker::CheckProperties(properties));
  EXPECT_EQ(log.Text(), "");
}

TEST(LumoProperties, MergingWritesTheSourceOverTheDestinationInItsOrder) {
  Properties dest{{"level", 3}, {"mode", "daily"}};
  // "level" is in both maps and takes the source's 5 over the 3, "mode" is only in the destination
  // and stays, and "vip" is added.
  const Properties source{{"vip", true}, {"level", 5}};
  Lumo_PropertiesChecker::MergeProperties(&source, dest);
  EXPECT_EQ(dest, (Properties{{"level", 5}, {"mode", "daily"}, {"vip", true}}));
  // A null source is allowed and leaves the three entries as they are.
  Lumo_PropertiesChecker::MergeProperties(nullptr, dest);
  EXPECT_EQ(dest.size(), 3u);
}

TEST(LumoJson, PropertiesAreWrittenAsTheCollectorReadsThemAndReadBack) {
  // 2026-01-01 03:04:05.678 UTC; the tests run in Asia/Shanghai (UTC+8).
  const auto instant =
      std::chrono::system_clock::time_point(std::chrono::milliseconds(1767236645678));
  Properties properties{{"name", "滚动"},
                        {"utc", LumoDateTime{instant, DateTimeKind::Utc}},
                        {"local", LumoDateTime{instant, DateTimeKind::Local}},
                        {"ratio", 0.1f},
                        {"money", *Decimal::Parse("12.5")},
                        {"big", std::numeric_limits<uint64_t>::max()},
                        {"small", int8_t{-3}},
                        {"vip", false}};
  // The text follows the order of insertion. One instant gives 03:04 as UTC and 11:04 as local
  // time. The float must come out as 0.1, not as the 0.10000000149011612 that widening it to
  // double would show, and the unsigned maximum keeps its exact digits.
  EXPECT_EQ(Lumo_Json::Serialize(properties),
            "{\"name\":\"滚动\",\"utc\":\"2026-01-01 03:04:05.678\",\"local\":\"2026-01-01 "
            "11:04:05.678\",\"ratio\":0.1,\"money\":12.5,\"big\":18446744073709551615,"
            "\"small\":-3,\"vip\":false}");

  const auto back = Lumo_Json::Deserialize(
      R"({"channel":"official","level":3,"share":0.5,"vip":true,"tags":[1,"a"],"more":{"a":1}})");
  // Stops the test on a failed parse, because the next check dereferences the result.
  ASSERT_TRUE(back);
  // Types on the way back: a whole number becomes int64_t, a fraction a double, and a list stays a
  // list, but a nested object is kept as its JSON text.
  EXPECT_EQ(*back, (Properties{{"channel", "official"},
                               {"level", int64_t{3}},
                               {"share", 0.5},
                               {"vip", true},
                               {"tags", PropertyValue::List{int64_t{1}, "a"}},
                               {"more", R"({"a":1})"}}));
  // Valid JSON whose root is not an object is refused in the same way as malformed text: an empty
  // result and no exception.
  EXPECT_FALSE(Lumo_Json::Deserialize("[1,2]"));
  EXPECT_FALSE(Lumo_Json::Deserialize("{not json"));
}

}  // namespace
