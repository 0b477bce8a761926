/*
 * Lays a text element out through TextLayout and keeps the last result. Layout compares its inputs
 * with those of the cached block and rebuilds when one differs. The preferred sizes are read from
 * laid-out blocks, and the two offset functions turn the alignment into positions.
 */
#include "engine/ui/Text.h"

#include "engine/ui/UiContext.h"

namespace engine::ui {

namespace {
// Without a current UI or a measurer in it, estimated widths are used, so layout still works.
TextMeasurer& Measurer() {
  static EstimateMeasurer fallback;
  UiContext* ui = CurrentUi();
  return ui && ui->measurer ? *ui->measurer : fallback;
}
}  // namespace

std::vector<TextRun> Text::Runs() const {
  if (richText) return RichText::Parse(text, color, fontSize, bold);
  if (text.empty()) return {};
  return {TextRun{text, color, fontSize, bold}};
}

TextBlock Text::Layout(float width) const {
  TextMeasurer& m = Measurer();
  // Unwrapped text ignores the width, so one cached block serves every width.
  const float w = wrap ? width : 0;
  Cache& c = cache_;
  // The cached measurer starts as null, which never equals &m, so the first call always builds.
  if (c.width == w && c.measurer == &m && c.text == text && c.fontSize == fontSize &&
      c.lineSpacing == lineSpacing && c.color == color && c.bold == bold && c.rich == richText &&
      c.wrap == wrap)
    return c.block;
  c.block = TextLayout::Build(Runs(), w, fontSize, lineSpacing, m);
  c.text = text;
  c.width = w;
  c.fontSize = fontSize;
  c.lineSpacing = lineSpacing;
  c.color = color;
  c.bold = bold;
  c.rich = richText;
  c.wrap = wrap;
  c.measurer = &m;
  return c.block;
}

float Text::PreferredWidth() const {
  if (!wrap) return Layout(0).width;
  // Built outside the cache, so that asking for the unwrapped width does not push out the wrapped
  // layout.
  return TextLayout::Build(Runs(), 0, fontSize, lineSpacing, Measurer()).width;
}

float Text::PreferredHeight(float width) const {
  return Layout(width).height;
}

float Text::LineOffset(float rectWidth, float lineWidth) const {
  switch (alignment) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return 0;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      // A line of 150 in a rectangle of 200 starts at 50; a line wider than the rectangle gets a
      // negative offset.
      return rectWidth - lineWidth;
    default:
      return (rectWidth - lineWidth) * 0.5f;
  }
}

float Text::BlockOffset(float rectHeight, float blockHeight) const {
  switch (alignment) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return rectHeight - blockHeight;
    default:
      return (rectHeight - blockHeight) * 0.5f;
  }
}

}  // namespace engine::ui
