// The services' clock: real time or a clock given by tests, optionally moved by a fixed shift (a
// testing aid: the next server day without waiting for it), with the server day's calendar.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace services {

class ServerClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // An empty source means the system clock; utcOffsetMinutes fixes the server's calendar day;
  // every reading of the source is moved by shift.
  ServerClock(std::function<TimePoint()> source, int utcOffsetMinutes,
              std::chrono::seconds shift = std::chrono::seconds(0));

  TimePoint Now() const;
  long long NowSeconds() const;
  // The server day of an instant as "yyyy-MM-dd".
  std::string DayOf(long long unixSeconds) const;
  std::string Today() const { return DayOf(NowSeconds()); }
  // "yyyy-MM-dd HH:mm:ss" in the server's offset.
  std::string DateTimeOf(long long unixSeconds) const;
  // The HTTP "Date" form, e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
  static std::string HttpDate(long long unixSeconds);

 private:
  std::function<TimePoint()> source_;
  int utcOffsetMinutes_;
  std::chrono::seconds shift_;
};

}  // namespace services
