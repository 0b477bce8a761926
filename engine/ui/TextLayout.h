// Lays rich-text runs out in lines: wraps at a width (between any two Chinese characters, at
// spaces between Latin words, never before closing or after opening punctuation), honours line
// breaks, and measures each piece with the App's text measurer.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/RichText.h"

namespace engine::ui {

class TextMeasurer;

struct LaidRun {
  std::string text;
  float x = 0;  // from the line's left
  float width = 0;
  float size = 0;
  Color color;
  bool bold = false;
};

struct LaidLine {
  std::vector<LaidRun> runs;
  float width = 0;  // without trailing spaces
  float top = 0;    // from the block's top, downwards
  float height = 0;
  float baseline = 0;  // from the block's top, downwards
};

struct TextBlock {
  std::vector<LaidLine> lines;
  float width = 0;  // widest line
  float height = 0;
};

class TextLayout {
 public:
  // maxWidth <= 0 lays every line out unwrapped. baseSize sizes empty lines.
  static TextBlock Build(const std::vector<TextRun>& runs, float maxWidth, float baseSize,
                         float lineSpacing, TextMeasurer& measurer);
};

}  // namespace engine::ui
