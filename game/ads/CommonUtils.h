// Device tools of the maker's Android library (com.vemora.tools.CommonUtils).
#pragma once

#include <cstdint>
#include <string>

namespace ORBSDK {

class CommonUtils {
 public:
  static constexpr const char* kJavaClass = "com.vemora.tools.CommonUtils";
  // Vibrates the device for the given milliseconds.
  static void Vibrator(int64_t millisecond);
  // The app's version name ("1.0.4") and version code (104).
  static std::string GetVerName();
  static int32_t GetVerCode();
};

}  // namespace ORBSDK
