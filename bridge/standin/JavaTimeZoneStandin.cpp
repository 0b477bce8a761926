/*
 * Answers zone lookups with objects that carry an id and compute their offset for a given instant,
 * either fixed at zero or from the C library's local zone.
 */
#include "bridge/standin/JavaTimeZoneStandin.h"

#include <cstdlib>
#include <ctime>

namespace bridge::standin {

double JavaTimeZone::OffsetHours(int64_t millis) const {
  if (utc_) return 0;
  const std::time_t t = static_cast<std::time_t>(millis / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds and includes daylight saving at that instant: 19800 gives 5.5.
  return static_cast<double>(local.tm_gmtoff) / 3600.0;
}

java::JavaValue JavaTimeZone::Invoke(const std::string& method, const java::JavaArgs&) {
  if (method == "getID") return java::JavaValue(id_);
  return {};
}

java::JavaValue JavaTimeZoneStandin::InvokeStatic(const std::string& method,
                                                  const java::JavaArgs& args) {
  if (method == "getTimeZone" && args.size() == 1 && args.front().AsString() == "UTC")
    return java::JavaValue(std::make_shared<JavaTimeZone>("UTC", true));
  if (method == "getDefault") {
    // The id is only a label here; OffsetHours goes through localtime_r and never reads it.
    const char* zone = std::getenv("TZ");
    return java::JavaValue(
        std::make_shared<JavaTimeZone>(zone && *zone ? zone : "localtime", false));
  }
  return {};
}

}  // namespace bridge::standin
