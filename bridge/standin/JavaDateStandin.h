// Stand-in for java.util.Date: an instant in milliseconds since 1970-01-01 00:00 UTC, made with
// new Date(millis), as the analytics client hands an event's own date to its collector.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kDateClass = "java.util.Date";

class JavaDate : public java::JavaObject {
 public:
  explicit JavaDate(int64_t millis) : JavaObject(kDateClass), millis_(millis) {}
  int64_t Millis() const { return millis_; }

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  int64_t millis_;
};

class JavaDateStandin : public java::JavaClassStandin {
 public:
  // new Date(millis); new Date() is the device's now.
  java::JavaObjectPtr Construct(const java::JavaArgs& args) override;
};

}  // namespace bridge::standin
