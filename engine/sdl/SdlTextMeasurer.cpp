/*
 * Measures text with SDL_ttf at whole pixel sizes and scales the result to fractional ones,
 * turning to EstimateMeasurer when the font cannot be opened or fails on the string.
 */
#include "engine/sdl/SdlTextMeasurer.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <string>

#include "engine/App.h"

namespace engine::sdl {

SdlTextMeasurer::SdlTextMeasurer(FontFile file) : fonts_(std::move(file)) {
  // The ascent is kept as a fraction of the font size: 88 px at size 100 gives 0.88. If the font
  // does not open, the default from the header stays.
  if (TTF_Font* f = fonts_.Get(100, false)) ascent_ = static_cast<float>(TTF_FontAscent(f)) / 100.f;
}

float SdlTextMeasurer::Width(std::string_view utf8, float size, bool bold) {
  if (utf8.empty()) return 0;
  // Measured at the nearest whole size, scaled back to the size asked for.
  const int px = std::max(4, static_cast<int>(std::lround(size)));
  TTF_Font* font = fonts_.Get(px, bold);
  if (!font) return ui::EstimateMeasurer().Width(utf8, size, bold);
  int w = 0, h = 0;
  std::string text(utf8);
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
    return ui::EstimateMeasurer().Width(utf8, size, bold);
  // Size 10.4 is measured at 10 px, so a width of 50 becomes 52.
  return static_cast<float>(w) * size / static_cast<float>(px);
}

bool SdlTextMeasurer::Install(App& app) {
  if (dynamic_cast<SdlTextMeasurer*>(engine::ui::Ui(app).measurer.get())) return true;
  auto file = FontFinder::FindCjkFont();
  if (!file) return false;
  engine::ui::Ui(app).measurer = std::make_unique<SdlTextMeasurer>(*file);
  return true;
}

}  // namespace engine::sdl
