// The property names of the game's analytics events; each carries the name of the one value
// type it accepts (an AnalyticDes constant).
#pragma once

#include <cstdint>

enum class AnalyticKey : int32_t {
  cid = 0,
  uid,
  mid,
  istest,
  mbver,
  mbid,
  mbkinds,
  ad,
  isjx,
  timesec,
  ipage,
  spage,
  iid,
  sid,
  itype,
  stype,
  idata,
  sdata,
  idata2,
  sdata2,
  level,
  duration,
  timedown_times,
  index,
  days,
  timeconsuming,
  first_begin,
  amount,
  result,
  value,
  times,
  position,
  open_mode,
  isContinuous,
  reason,
  end_position,
  type,
  app_name,
};

// The property's name in an event ("position"), and the type name it accepts.
const char* AnalyticKeyName(AnalyticKey key);
const char* AnalyticKeyType(AnalyticKey key);
