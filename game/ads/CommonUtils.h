// Device tools of the maker's Android library (com.vemora.tools.CommonUtils).
#pragma once

#include <cstdint>

namespace ORBSDK {

class CommonUtils {
 public:
  static constexpr const char* kJavaClass = "com.vemora.tools.CommonUtils";
  // Vibrates the device for the given milliseconds.
  static void Vibrator(int64_t millisecond);
};

}  // namespace ORBSDK
