// Stand-in for java.util.TimeZone: getTimeZone("UTC") and the device's own zone (getDefault()),
// as the analytics client hands an event's zone to its collector.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kTimeZoneClass = "java.util.TimeZone";

class JavaTimeZone : public java::JavaObject {
 public:
  // id "UTC", or the device's own zone.
  JavaTimeZone(std::string id, bool utc)
      : JavaObject(kTimeZoneClass), id_(std::move(id)), utc_(utc) {}
  const std::string& Id() const { return id_; }
  // Hours from UTC at that instant (0 for UTC, the device's offset otherwise).
  double OffsetHours(int64_t millis) const;

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  std::string id_;
  bool utc_;
};

class JavaTimeZoneStandin : public java::JavaClassStandin {
 public:
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;
};

}  // namespace bridge::standin
