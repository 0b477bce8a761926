/*
 * Reads the time from the given source or the system clock, adds the fixed shift, and formats
 * instants as text. Now is the one place the shift is applied, and NowSeconds builds on it. The
 * formatting methods take plain Unix seconds and add no shift, so they suit stored times as well
 * as current ones.
 */
#include "services/ServerClock.h"

#include <fmt/format.h>

#include <ctime>

namespace services {
namespace {

// gmtime_r fills the caller's own struct, so threads formatting at once don't share a buffer.
std::tm UtcParts(long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  return parts;
}

}  // namespace

ServerClock::ServerClock(std::function<TimePoint()> source, int utcOffsetMinutes,
                         std::chrono::seconds shift)
    : source_(std::move(source)), utcOffsetMinutes_(utcOffsetMinutes), shift_(shift) {}

ServerClock::TimePoint ServerClock::Now() const {
  return (source_ ? source_() : std::chrono::system_clock::now()) + shift_;
}

long long ServerClock::NowSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

// Moves the instant by the offset and then reads it as UTC. With 480 minutes, 57600 (16:00 UTC on
// 1 January 1970) becomes 86400, so the day is "1970-01-02".
std::string ServerClock::DayOf(long long unixSeconds) const {
  std::tm p = UtcParts(unixSeconds + utcOffsetMinutes_ * 60LL);
  return fmt::format("{:04}-{:02}-{:02}", p.tm_year + 1900, p.tm_mon + 1, p.tm_mday);
}

std::string ServerClock::DateTimeOf(long long unixSeconds) const {
  std::tm p = UtcParts(unixSeconds + utcOffsetMinutes_ * 60LL);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", p.tm_year + 1900, p.tm_mon + 1,
                     p.tm_mday, p.tm_hour, p.tm_min, p.tm_sec);
}

// No server offset here, since the text says GMT. The English names come from tables, indexed by
// tm_wday (Sunday is 0) and tm_mon (January is 0), so the locale can't change them.
std::string ServerClock::HttpDate(long long unixSeconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm p = UtcParts(unixSeconds);
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[p.tm_wday], p.tm_mday,
                     kMonths[p.tm_mon], p.tm_year + 1900, p.tm_hour, p.tm_min, p.tm_sec);
}

}  // namespace services
