// The rich-text tags of the game's texts: <color=#rrggbb> (or #rrggbbaa), <size=N> and <b>,
// each closed by its end tag. Anything else is shown as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine::ui {

struct TextRun {
  std::string text;
  Color color;
  float size = 0;
  bool bold = false;
};

class RichText {
 public:
  // Splits text into runs of one colour, size and weight, starting from the given ones.
  // Unclosed tags last to the end; unmatched end tags and unknown tags stay literal text.
  static std::vector<TextRun> Parse(std::string_view text, Color color, float size, bool bold);
  // The text without its tags.
  static std::string Strip(std::string_view text);
  // A colour written #rrggbb or #rrggbbaa (also in double quotes, as tags may have it).
  static std::optional<Color> ParseColor(std::string_view v);
};

}  // namespace engine::ui
