// Measures interface text with the real CJK font (SDL2_ttf), so wrapping and size fitting match
// what the renderer draws. Holds its own fonts: it may outlive the renderer that installed it.
#pragma once

#include <memory>

#include "engine/sdl/FontCache.h"
#include "engine/ui/UiContext.h"

namespace engine {
class App;
}

namespace engine::sdl {

class SdlTextMeasurer : public ui::TextMeasurer {
 public:
  explicit SdlTextMeasurer(FontFile file);
  float Width(std::string_view utf8, float size, bool bold) override;
  float Ascent() const override { return ascent_; }

  // Installs a font-backed measurer on the App (once); false when no CJK font is found.
  static bool Install(App& app);

 private:
  FontCache fonts_;
  float ascent_ = 0.92f;
};

}  // namespace engine::sdl
