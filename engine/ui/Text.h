// A text element: UTF-8 text with the rich-text tags, laid out in the element's rectangle with
// an alignment, wrapped at its width (or left on one line), in the body or the display weight.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() {
    raycastTarget = false;
    color = Color::Rgb(0x333333);
  }

  std::string text;
  float fontSize = 44;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Wrap at the element's width; false keeps each line whole (it may overflow).
  bool wrap = true;
  bool richText = true;
  // The display weight (titles, buttons) instead of the body weight.
  bool bold = false;
  float lineSpacing = 1;
  // A soft dark copy under the text, for light text on busy pictures.
  bool shadow = false;

  // The runs of the text (tags applied when richText).
  std::vector<TextRun> Runs() const;
  // The text laid out for a width (<= 0: unwrapped) with the App's measurer.
  TextBlock Layout(float width) const;
  // Width and height the text needs unwrapped, and the height it needs at a width.
  float PreferredWidth() const;
  float PreferredHeight(float width) const;
  // Offset of a laid-out block inside a rectangle of that size: x of a line of the given
  // width from the left, and the block's top from the rectangle's top (downwards).
  float LineOffset(float rectWidth, float lineWidth) const;
  float BlockOffset(float rectHeight, float blockHeight) const;

 private:
  // The last layout, reused while nothing it depends on has changed (texts are laid out on
  // every frame they are drawn).
  struct Cache {
    std::string text;
    float width = -1, fontSize = 0, lineSpacing = 0;
    Color color;
    bool bold = false, rich = false, wrap = false;
    const void* measurer = nullptr;
    TextBlock block;
  };
  mutable Cache cache_;
};

}  // namespace engine::ui
