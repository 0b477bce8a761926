/*
 * Works out a player's age in whole years by comparing calendar dates in the device's time zone,
 * with the server clock giving today.
 */
#include "game/account/IdentityInfo.h"

#include <algorithm>

#include "game/util/CFunc.h"
#include "game/util/Fun.h"

std::tm IdentityInfo::LocalTime(DateTime t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  return local;
}

int32_t IdentityInfo::YearsBetween(DateTime birthday, DateTime day) {
  const std::tm born = LocalTime(birthday), now = LocalTime(day);
  int32_t years = now.tm_year - born.tm_year;
  // Born 2010-06-15 and asked on 2024-06-14: 14, less one, gives 13.
  if (now.tm_mon < born.tm_mon || (now.tm_mon == born.tm_mon && now.tm_mday < born.tm_mday))
    --years;
  return years;
}

int32_t IdentityInfo::getAge() const {
  return std::max(0, YearsBetween(CFunc::ObjToDateTime(birthday), Fun::GetServerDate()));
}
