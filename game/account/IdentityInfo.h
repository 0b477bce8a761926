// The anti-addiction service's answer to a real-name check (in the records of the reply
// envelope): whether name and number match, and the birthday the number holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

struct IdentityInfo {
  using DateTime = std::chrono::system_clock::time_point;

  // 1: the name and the number match.
  int32_t valid = 0;
  // A date ("yyyy-MM-dd").
  std::string birthday;
  // Not used.
  std::string adult;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("valid", self.valid);
    field("birthday", self.birthday);
    field("adult", self.adult);
  }

  // The age in whole years on the server clock, never below 0.
  int32_t getAge() const;
  // Whole years from a birthday to a day (local dates): the year difference, one less before
  // the birthday's month and day; negative for a birthday after the day.
  static int32_t YearsBetween(DateTime birthday, DateTime day);
  // The calendar parts of a date-time in the device's time zone.
  static std::tm LocalTime(DateTime t);
};
