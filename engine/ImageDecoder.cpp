/*
 * Keeps the process's decoder in a function-local static, which stays null until one is installed.
 */
#include "engine/ImageDecoder.h"

namespace engine {

namespace {
std::shared_ptr<ImageDecoder>& Slot() {
  static std::shared_ptr<ImageDecoder> decoder;
  return decoder;
}
}  // namespace

ImageDecoder* ImageDecoder::Current() {
  return Slot().get();
}

std::shared_ptr<ImageDecoder> ImageDecoder::Install(std::shared_ptr<ImageDecoder> decoder) {
  // The caller receives the old decoder's share, so replacing it does not destroy it here.
  std::shared_ptr<ImageDecoder> old = std::move(Slot());
  Slot() = std::move(decoder);
  return old;
}

}  // namespace engine
