/*
 * Maps each AnalyticKey to its property name and accepted type through one table indexed by the
 * enum value. Both lookups return string literals, which live for the whole run and are not to be
 * freed.
 */
#include "game/analytics/AnalyticKey.h"

#include <array>
#include <cstddef>
#include <utility>

#include "game/analytics/AnalyticDes.h"

namespace {

// Row order must follow the enum: position has the value 31 and so reads row 31. A key inserted in
// one place only would shift the names and types of those after it without a compile error; a new
// key needs its row at the same place and the size raised.
constexpr std::array<std::pair<const char*, const char*>, 38> kKeys = {{
    {"cid", AnalyticDes::Int64},
    {"uid", AnalyticDes::String},
    {"mid", AnalyticDes::Int32},
    {"istest", AnalyticDes::Int32},
    {"mbver", AnalyticDes::String},
    {"mbid", AnalyticDes::String},
    {"mbkinds", AnalyticDes::String},
    {"ad", AnalyticDes::Int32},
    {"isjx", AnalyticDes::Int32},
    {"timesec", AnalyticDes::Int32},
    {"ipage", AnalyticDes::Int32},
    {"spage", AnalyticDes::String},
    {"iid", AnalyticDes::Int32},
    {"sid", AnalyticDes::String},
    {"itype", AnalyticDes::Int32},
    {"stype", AnalyticDes::String},
    {"idata", AnalyticDes::Int32},
    {"sdata", AnalyticDes::String},
    {"idata2", AnalyticDes::Int32},
    {"sdata2", AnalyticDes::String},
    {"level", AnalyticDes::Int32},
    {"duration", AnalyticDes::Int32},
    {"timedown_times", AnalyticDes::Int32},
    {"index", AnalyticDes::Int32},
    {"days", AnalyticDes::Int32},
    {"timeconsuming", AnalyticDes::Double},
    {"first_begin", AnalyticDes::Int32},
    {"amount", AnalyticDes::Int32},
    {"result", AnalyticDes::Int32},
    {"value", AnalyticDes::Double},
    {"times", AnalyticDes::Int32},
    {"position", AnalyticDes::String},
    {"open_mode", AnalyticDes::String},
    {"isContinuous", AnalyticDes::String},
    {"reason", AnalyticDes::String},
    {"end_position", AnalyticDes::String},
    {"type", AnalyticDes::String},
    {"app_name", AnalyticDes::String},
}};

}  // namespace

const char* AnalyticKeyName(AnalyticKey key) {
  // The index is not checked, so key must be one of the declared enumerators.
  return kKeys[static_cast<std::size_t>(key)].first;
}

const char* AnalyticKeyType(AnalyticKey key) {
  return kKeys[static_cast<std::size_t>(key)].second;
}
