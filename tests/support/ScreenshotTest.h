// The frame of the offscreen picture tests: SDL's video part is up while a test runs, and the
// pixel counts they assert on, over boxes in picture pixels (y up: x0, y0, x1, y1).
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

#include "support/PngImage.h"

namespace testing_support {

class ScreenshotTest : public ::testing::Test {
 protected:
  using Box = std::array<int, 4>;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  }
  void TearDown() override { SDL_Quit(); }

  // Pixels of the box, cut to the picture, for which pred holds.
  static int Count(const PngImage& png, Box r, const std::function<bool(Rgba)>& pred) {
    return png.Count(std::max(0, r[0]), std::max(0, r[1]), std::min(png.Width(), r[2]),
                     std::min(png.Height(), r[3]), pred);
  }
  static int Area(Box r) { return (r[2] - r[0]) * (r[3] - r[1]); }
  // The colours the screens' texts and buttons are checked for: dark text, white labels, the
  // orange of the primary buttons.
  static bool Dark(Rgba c) { return c.Luma() < 130; }
  static bool White(Rgba c) { return c.Luma() > 240; }
  static bool Orange(Rgba c) { return c.r > 200 && c.g > 60 && c.g < 170 && c.b < 110; }
};

}  // namespace testing_support
