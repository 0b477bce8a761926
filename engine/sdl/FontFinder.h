// Finds the font files the game draws its texts with, through fontconfig: a font that covers
// Chinese (WenQuanYi Micro Hei from fonts-wqy-microhei by preference).
#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

struct FontFile {
  std::string path;
  int index = 0;  // face index inside a collection (.ttc)
  std::string family;
};

class FontFinder {
 public:
  static constexpr const char* kPreferredFamily = "WenQuanYi Micro Hei";

  // The best installed font for family that can draw Chinese text, or nullopt with *error set
  // to a message saying what to install.
  static std::optional<FontFile> FindCjkFont(const std::string& family = kPreferredFamily,
                                             std::string* error = nullptr);
};

}  // namespace engine::sdl
