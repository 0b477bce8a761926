// Stand-in for the device tools com.vemora.tools.CommonUtils. Calls are recorded by the bridge;
// vibrations are also kept here so the desktop can show them.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kCommonUtilsClass = "com.vemora.tools.CommonUtils";

class CommonUtilsStandin : public java::JavaClassStandin {
 public:
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

  // Lengths in milliseconds of the vibrations asked for, in order.
  const std::vector<int64_t>& Vibrations() const { return vibrations_; }

 private:
  std::vector<int64_t> vibrations_;
};

}  // namespace bridge::standin
