// Outcome of an album or camera permission request reported by the Android library.
#pragma once

#include <cstdint>

namespace ORBSDK {

enum class Permission : int32_t {
  GRANTED_ALBUM = 0,
  REFUSE_ALBUM = 1,
  GRANTED_CAMERA = 2,
  REFUSE_CAMERA = 3,
};

}  // namespace ORBSDK
