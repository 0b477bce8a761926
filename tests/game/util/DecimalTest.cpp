/*
 * Pins down a fixed-point decimal that keeps ten places after the point. Text goes in through
 * Parse, which yields an empty optional for what it cannot take, and comes out through ToString.
 * Between the two, the tests check arithmetic, comparison and the trip through JSON, where
 * unusable values throw instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "game/util/Decimal.h"

// Failures show the decimal's text.
void PrintTo(const Decimal& d, std::ostream* os) {
  *os << d.ToString();
}

namespace {

// One unit is 0.0000000001, so 0.00000000015 is 1.5 units and goes to 2, while 0.00000000025 is
// 2.5 units and stays at 2. Any digit beyond the half, as in 2.50001 units, rounds up. The largest
// accepted value is the int64 maximum counted in units; one unit more is refused, not clamped.
TEST(Decimal, ReadsPlainDecimalTextAndRoundsPastTheTenthPlaceHalfToEven) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not a decimal
  } cases[] = {
      {"12.5", "12.5"},
      {" -0.25 ", "-0.25"},
      {"+7.", "7"},
      {".5", "0.5"},
      {"0.00000000015", "0.0000000002"},  // half, odd below: up
      {"0.00000000025", "0.0000000002"},  // half, even below: stays
      {"0.000000000250001", "0.0000000003"},
      {"0.00000000024999", "0.0000000002"},
      {"922337203.6854775807", "922337203.6854775807"},
      {"922337203.6854775808", nullptr},
      {"99999999999999999999999", nullptr},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"1.2.3", nullptr},
      {"1e3", nullptr},
      {"12abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Decimal> d = Decimal::Parse(c.text);
    ASSERT_EQ(d.has_value(), c.expected != nullptr);
    if (d) EXPECT_EQ(d->ToString(), c.expected);
  }
}

TEST(Decimal, SumsAndProductsAreExact) {
  const Decimal tenth = *Decimal::Parse("0.1");
  Decimal sum;
  // Ten additions of a binary double 0.1 would give 0.9999999999999999, so this equality holds
  // only for decimal units.
  for (int i = 0; i < 10; ++i) sum += tenth;
  EXPECT_EQ(sum, *Decimal::Parse("1"));
  EXPECT_EQ((*Decimal::Parse("12.5") * *Decimal::Parse("0.0065")).ToString(), "0.08125");
  EXPECT_EQ((*Decimal::Parse("-3") * *Decimal::Parse("0.5")).ToString(), "-1.5");
  // Past the places the product is rounded half to even.
  EXPECT_EQ((*Decimal::Parse("0.00001") * *Decimal::Parse("0.000015")).ToString(), "0.0000000002");
  // Beyond the range a sum stops at its end.
  const Decimal top = Decimal::FromUnits(std::numeric_limits<int64_t>::max());
  // Unlike Parse, which refuses such a value, addition clamps to the int64 maximum.
  EXPECT_EQ(top + tenth, top);
  EXPECT_LT(*Decimal::Parse("0.3"), *Decimal::Parse("0.3000000001"));
}

TEST(Decimal, TravelsAsAJsonNumberThatReadsBackTheSame) {
  // 12345.6789012345 has 15 significant digits, as many as a double is sure to carry through text
  // and back.
  for (const char* text : {"0", "0.08125", "812.5", "-2.75", "12345.6789012345", "0.0000000001"}) {
    SCOPED_TRACE(text);
    const Decimal d = *Decimal::Parse(text);
    const nlohmann::json j = d;
    ASSERT_TRUE(j.is_number());
    const nlohmann::json back = nlohmann::json::parse(j.dump());
    EXPECT_EQ(back.get<Decimal>(), d);
  }
  // What a double sum stored reads as the decimal it was meant to be.
  EXPECT_EQ(nlohmann::json::parse("0.30000000000000004").get<Decimal>().ToString(), "0.3");
  // A JSON string holding a decimal is accepted too; other text, a boolean and a number beyond the
  // range throw.
  EXPECT_EQ(nlohmann::json("1.25").get<Decimal>().ToString(), "1.25");
  EXPECT_THROW(nlohmann::json("much").get<Decimal>(), JsonFields::Unreadable);
  EXPECT_THROW(nlohmann::json(true).get<Decimal>(), JsonFields::Unreadable);
  EXPECT_THROW(nlohmann::json(1e300).get<Decimal>(), JsonFields::Unreadable);
}

}  // namespace
