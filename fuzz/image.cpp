// The avatar decoder on any downloaded bytes. Checks: a picture that decodes is no larger than
// the limit, and the PNG it gives back decodes to the same picture again; a file whose header
// claims more than the limit is refused however it goes on.
#include "FuzzSupport.h"
#include "engine/sdl/SdlImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  constexpr int kMax = engine::ImageDecoder::kMaxSide;
  engine::sdl::SdlImageDecoder decoder;
  std::string error;
  auto image = decoder.Decode(fuzz_support::Text(data, size), &error);
  if (!image) {
    Check(!error.empty(), "a refused picture says why");
    return 0;
  }
  Check(image->width > 0 && image->height > 0 && image->width <= kMax && image->height <= kMax,
        "a decoded picture is within the limit");
  auto again = decoder.Decode(image->png, &error);
  Check(again.has_value(), "the PNG given back decodes");
  Check(again->width == image->width && again->height == image->height && again->png == image->png,
        "the PNG given back decodes to the same picture");
  return 0;
}
