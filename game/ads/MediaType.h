// Kind of media file handed to the Android library for saving to the album.
#pragma once

#include <cstdint>

namespace ORBSDK {

enum class MediaType : int32_t {
  Picture = 0,
  Video = 1,
};

}  // namespace ORBSDK
