/*
 * Checks how the helpers turn instants into local day numbers, ticks, text and Unix seconds and
 * back, and how the server's date is kept. Instants are built with Utc or Shanghai, which lie
 * eight hours apart, so a mix-up of zones shows as a wrong hour or day. Expected day numbers come
 * from the standard calendar types and not from the helpers under test. The server date tests
 * attach an XMLRoot, which holds the reference time that the helpers read.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "UtilFixture.h"
#include "engine/Object.h"
#include "game/config/XMLRoot.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

namespace {

using namespace std::chrono;
using util_test::DateTime;
using util_test::Shanghai;
using util_test::Utc;
using util_test::UtilFixture;

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kDaysBefore1970 = 719162;

// Counts days from 0001-01-01 as day 0, so 1970-01-01 is 719162. The date is taken as written,
// without a time zone.
int64_t DayNumberOf(year_month_day ymd) {
  return sys_days{ymd}.time_since_epoch().count() + kDaysBefore1970;
}

class DateTimeTest : public UtilFixture {};

// Local midnight is 16:00 UTC: one second earlier still belongs to the 22nd, even with 999
// milliseconds added.
TEST_F(DateTimeTest, DayNumbersChangeAtLocalMidnight) {
  const int64_t dec22 = DayNumberOf(2026y / 12 / 22);
  struct Case {
    DateTime t;
    int64_t day;
  } cases[] = {
      {Utc(2026, 12, 22, 15, 59, 59), dec22},  // 23:59:59 local
      {Utc(2026, 12, 22, 15, 59, 59) + milliseconds(999), dec22},
      {Utc(2026, 12, 22, 16, 0, 0), dec22 + 1},  // 00:00 local, still the 22nd in UTC
      {Utc(2026, 12, 22, 0, 0, 0), dec22},       // 08:00 local
      {Utc(2026, 12, 21, 23, 59, 59), dec22},    // 07:59:59 local
      {Utc(2026, 12, 21, 15, 59, 59), dec22 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fun::TimeCycle(c.t, 86400), c.day) << CFunc::DateTime2Str(c.t);
  }
}

TEST_F(DateTimeTest, PeriodsOfOtherSizes) {
  const DateTime t = Shanghai(2026, 12, 23, 7, 6, 33);
  // Local seconds since year one. Division by 3600 drops the 6 minutes and 33 seconds, leaving the
  // number of the hour.
  const int64_t seconds = DayNumberOf(2026y / 12 / 23) * 86400 + 7 * 3600 + 6 * 60 + 33;
  EXPECT_EQ(Fun::TimeCycle(t, 1), seconds);
  EXPECT_EQ(Fun::TimeCycle(t, 3600), seconds / 3600);
  // A period of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(Fun::TimeCycle(t, 0), 0);
}

// The way back returns the start of a period, so it restores an instant exactly only when the
// period divides it: one second gives 07:06:33 again, one hour gives 07:00:00.
TEST_F(DateTimeTest, TimeCycleBackGivesTheLocalStartOfThePeriod) {
  const int64_t day = DayNumberOf(2026y / 12 / 23);
  EXPECT_EQ(Fun::TimeCycleBack(day, 86400), Shanghai(2026, 12, 23));
  EXPECT_EQ(CFunc::DateTime2Str(Fun::TimeCycleBack(day, 86400)), "2026-12-23 00:00:00");
  const DateTime t = Shanghai(2026, 12, 23, 7, 6, 33);
  EXPECT_EQ(Fun::TimeCycleBack(Fun::TimeCycle(t, 1), 1), t);
  EXPECT_EQ(Fun::TimeCycleBack(Fun::TimeCycle(t, 3600), 3600), Shanghai(2026, 12, 23, 7));
}

// A tick is 100 nanoseconds, so 123456 microseconds add 1,234,560 ticks.
TEST_F(DateTimeTest, LocalTicksAreCountedFromYearOne) {
  const DateTime t = Shanghai(2026, 12, 23, 7, 6, 33) + microseconds(123456);
  const int64_t expected =
      (DayNumberOf(2026y / 12 / 23) * 86400 + 7 * 3600 + 6 * 60 + 33) * 10'000'000LL + 1'234'560;
  EXPECT_EQ(CFunc::ToLocalTicks(t), expected);
  EXPECT_EQ(CFunc::FromLocalTicks(expected), t);
}

TEST_F(DateTimeTest, ObjToDateTimeReadsHttpDatesAndLocalForms) {
  const DateTime expected = Utc(2026, 12, 22, 23, 6, 33);  // 2026-12-23 07:06:33 local
  // All these spellings name one instant. Without a zone the text is local time, otherwise the
  // offset is taken off: 18:06:33 at -05:00 is 23:06:33 UTC.
  for (const char* text : {
           "Tue, 22 Dec 2026 23:06:33 GMT",
           "tue, 22 dec 2026 23:06:33 gmt",
           "22 Dec 2026 23:06:33 GMT",
           "Tue, 22 Dec 2026 23:06:33 +0000",
           "Wed, 23 Dec 2026 07:06:33 +0800",
           "2026-12-23 07:06:33",
           "  2026-12-23 07:06:33  ",
           "2026-12-23T07:06:33",
           "2026-12-22T23:06:33Z",
           "2026-12-22T23:06:33.000Z",
           "2026-12-23T07:06:33+08:00",
           "2026-12-22T18:06:33-05:00",
           "2026/12/23 07:06:33",
           "2026/12/23 7:06:33",
       }) {
    EXPECT_EQ(CFunc::ObjToDateTime(text), expected) << text;
  }
  EXPECT_EQ(CFunc::ObjToDateTime(nlohmann::json("Tue, 22 Dec 2026 23:06:33 GMT")), expected);
  EXPECT_EQ(CFunc::DateTime2Str(CFunc::ObjToDateTime("Tue, 22 Dec 2026 23:06:33 GMT")),
            "2026-12-23 07:06:33");
}

// Parts left out count as zero, so a bare date is local midnight. A fraction is read by its
// decimal value: .25 is 250 milliseconds.
TEST_F(DateTimeTest, ObjToDateTimeReadsDatesAndFractions) {
  EXPECT_EQ(CFunc::ObjToDateTime("2000-02-29"), Shanghai(2000, 2, 29));
  EXPECT_EQ(CFunc::ObjToDateTime("2021/12/14 00:00:00"), Shanghai(2021, 12, 14));
  EXPECT_EQ(CFunc::ObjToDateTime("2026-12-23 07:06"), Shanghai(2026, 12, 23, 7, 6));
  EXPECT_EQ(CFunc::ObjToDateTime("2026-12-23 07:06:33.25"),
            Shanghai(2026, 12, 23, 7, 6, 33) + milliseconds(250));
}

TEST_F(DateTimeTest, UnreadableValuesFallBackToTheServerDate) {
  App().CreateObject("root")->AddComponent<XMLRoot>();
  XMLRoot::inst->serverTime = Utc(2030, 1, 1);
  // With the start set to the current game time no time has passed, and nothing steps the app
  // below, so the fallback stays exactly equal to the server date.
  XMLRoot::inst->startTime = App().Time();
  const DateTime server = Fun::GetServerDate();
  ASSERT_EQ(server, Utc(2030, 1, 1));
  // Fields are checked against the calendar: 2026 has no 29 February, and hour 24 and minute 60
  // are refused. Unknown names and text left over at the end are refused too.
  for (const char* text :
       {"", "abc", "2026-13-01", "2026-02-29", "2026-12-23 24:00:00", "2026-12-23 07:60:00",
        "Foo, 22 Dec 2026 23:06:33 GMT", "22 Abc 2026 23:06:33 GMT", "2026-12-23 07:06:33 XYZ",
        "2026-12-23 07:06:33 +08:00 extra", "20261223"}) {
    EXPECT_EQ(CFunc::ObjToDateTime(text), server) << text;
  }
  EXPECT_EQ(CFunc::ObjToDateTime(nlohmann::json()), server);
  // A JSON number is not read as a timestamp.
  EXPECT_EQ(CFunc::ObjToDateTime(nlohmann::json(5)), server);
}

// The fraction is cut toward zero, so -1.5 seconds gives -1 and not -2. The last second that fits
// 32 bits is 2038-01-19 03:14:07 UTC, and later times stay at that limit.
TEST_F(DateTimeTest, ConvertDateTimeIntIsTheUnixTimestamp) {
  struct Case {
    DateTime t;
    int32_t expected;
  } cases[] = {
      {Shanghai(2026, 12, 23, 7, 6, 33),
       static_cast<int32_t>(
           duration_cast<seconds>(Utc(2026, 12, 22, 23, 6, 33).time_since_epoch()).count())},
      {Utc(1970, 1, 1), 0},
      {Utc(1970, 1, 1) + milliseconds(1900), 1},   // truncated
      {Utc(1970, 1, 1) - milliseconds(1500), -1},  // toward zero
      {Utc(2038, 1, 19, 3, 14, 7), INT32_MAX},
      {Utc(2100, 1, 1), INT32_MAX},  // beyond 32 bits: the limit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFunc::ConvertDateTimeInt(c.t), c.expected) << CFunc::DateTime2Str(c.t);
  }
}

TEST_F(DateTimeTest, DateTime2StrIsLocal) {
  EXPECT_EQ(CFunc::DateTime2Str(Utc(2026, 12, 31, 16, 0, 0)), "2027-01-01 00:00:00");
  // The milliseconds are dropped, not rounded up into the next year.
  EXPECT_EQ(CFunc::DateTime2Str(Utc(2026, 12, 31, 15, 59, 59) + milliseconds(999)),
            "2026-12-31 23:59:59");
}

TEST_F(DateTimeTest, ServerDateRunsOnWithGameTime) {
  // No loader yet: the device clock.
  EXPECT_EQ(Fun::GetServerDate(), now_);

  App().CreateObject("root")->AddComponent<XMLRoot>();
  // The new loader takes the device clock as its first reference, and from then on game time is
  // added to it.
  EXPECT_EQ(XMLRoot::inst->serverTime, now_);
  App().StepSeconds(1.f);
  now_ += hours(5);  // the device clock no longer matters
  const auto expected = Shanghai(2026, 12, 23, 7, 6, 33) + seconds(1);
  EXPECT_NEAR(duration<double>(Fun::GetServerDate() - expected).count(), 0.0, 0.02);

  // A configuration reply replaces the reference.
  XMLRoot::inst->serverTime = CFunc::ObjToDateTime("Tue, 22 Dec 2026 23:06:33 GMT");
  // Both values have to be set together: the date is serverTime plus the game time since
  // startTime, so an old start would add the second already played.
  XMLRoot::inst->startTime = App().Time();
  App().StepSeconds(2.5f);
  // Measures the game time that really passed, which allows a tighter tolerance than comparing
  // with 2.5.
  const double passed = App().Time() - XMLRoot::inst->startTime;
  EXPECT_NEAR(passed, 2.5, 0.02);
  EXPECT_NEAR(duration<double>(Fun::GetServerDate() - Utc(2026, 12, 22, 23, 6, 33)).count(), passed,
              1e-3);
}

}  // namespace
