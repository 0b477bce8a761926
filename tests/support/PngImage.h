// A PNG read back for assertions: pixels addressed like the engine (y up from the bottom left).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

struct Rgba {
  int r, g, b, a;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

class PngImage {
 public:
  explicit PngImage(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~PngImage() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  bool Loaded() const { return surface_ != nullptr; }
  int Width() const { return surface_ ? surface_->w : 0; }
  int Height() const { return surface_ ? surface_->h : 0; }

  Rgba At(int x, int yUp) const {
    int y = surface_->h - 1 - yUp;
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixels of the rectangle [x0, x1) × [y0, y1) (y up) for which pred holds.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(At(x, y))) ++n;
    return n;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Where the tests keep the PNGs they draw, for a person to look at.
inline std::string OutputPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(RP_TEST_OUTPUT_DIR) / "engine_sdl";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace testing_support
