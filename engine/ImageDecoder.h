// Turns downloaded picture bytes (PNG or JPEG) into a checked picture the interface can draw.
// The engine core has no image library; the desktop and the tests install one (engine/sdl).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // The picture again as a PNG, as the sprite atlases hold their pictures.
  std::string png;
};

class ImageDecoder {
 public:
  // Pictures larger than this on either side are refused.
  static constexpr int kMaxSide = 4096;

  virtual ~ImageDecoder() = default;
  // The picture in bytes, or nothing (with *error set) when it is not a picture we read.
  virtual std::optional<DecodedImage> Decode(const std::string& bytes, std::string* error) = 0;

  // The decoder of this process, or null when none is installed.
  static ImageDecoder* Current();
  // Installs a decoder (null removes it); returns the one it replaces.
  static std::shared_ptr<ImageDecoder> Install(std::shared_ptr<ImageDecoder> decoder);
};

}  // namespace engine
