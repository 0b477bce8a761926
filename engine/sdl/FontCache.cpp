/*
 * Opens a font on the first request for a size and weight and hands out the same pointer
 * afterwards; the cache keeps ownership.
 */
#include "engine/sdl/FontCache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace engine::sdl {

void FontCache::FontCloser::operator()(TTF_Font* f) const {
  TTF_CloseFont(f);
}

FontCache::FontCache(FontFile file) : file_(std::move(file)) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) lastError_ = std::string("SDL2_ttf could not start: ") + TTF_GetError();
}

FontCache::~FontCache() {
  // Fonts must be closed before TTF_Quit, and the member itself would be destroyed only after this
  // body.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontCache::Get(int pixelSize, bool bold) {
  if (!ttfReady_) return nullptr;
  // Clamped before the key is made, so sizes 2 and 4 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 512);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  TTF_Font* font = TTF_OpenFontIndex(file_.path.c_str(), pixelSize, file_.index);
  if (!font) {
    // A failure is not cached, so the next request tries the file again.
    lastError_ = "cannot open font " + file_.path + ": " + TTF_GetError();
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(font));
  return font;
}

}  // namespace engine::sdl
