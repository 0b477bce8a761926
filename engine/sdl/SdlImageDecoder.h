// Picture decoding with SDL2_image: PNG and JPEG bytes in, a size-checked PNG out.
#pragma once

#include "engine/ImageDecoder.h"

namespace engine::sdl {

class SdlImageDecoder : public ImageDecoder {
 public:
  std::optional<DecodedImage> Decode(const std::string& bytes, std::string* error) override;
};

}  // namespace engine::sdl
