// Draws the App's scene with SDL2: the camera's background gradient, the 3-D board (meshes,
// shadows, trails), then screen-space texts in the CJK font. Draws into a window's renderer or
// into an offscreen software surface (no display needed) that SavePng writes out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/ScenePainter.h"
#include "engine/sdl/UiPainter.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {
class App;
}

namespace engine::sdl {

// A rectangle in output pixels, y growing upwards from the bottom left (the engine's pixels).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

class SdlRenderer {
 public:
  // The canvas that Text positions and font sizes are given in; it fits the screen, centred.
  static constexpr float kReferenceWidth = 1440, kReferenceHeight = 2560;

  // Draws through a window's renderer (not owned; it must outlive this object).
  static std::unique_ptr<SdlRenderer> ForWindow(SDL_Renderer* renderer, std::string* error);
  // Draws into an offscreen surface of width × height pixels, with SDL's software renderer.
  static std::unique_ptr<SdlRenderer> Offscreen(int width, int height, std::string* error);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Output size in pixels (a window's drawable size may change between frames).
  int Width() const;
  int Height() const;

  // Draws one frame of the App: background, the scene seen by its main camera, texts, then the
  // interface canvas on top.
  // Texts are centred on their position when `centred`, else start there (vertically centred).
  void Render(const App& app);
  // Shows the frame in the window (nothing for offscreen output).
  void Present();
  // Writes what was drawn last to a PNG file.
  bool SavePng(const std::string& path, std::string* error = nullptr);

  // Drawing primitives, in output pixels with y up; each is drawn at once over what is there.
  void FillRect(PixelRect rect, Color color);
  void FillGradient(PixelRect rect, Color top, Color bottom);
  // A PNG or other image file, loaded once and kept; false when it cannot be loaded.
  bool DrawImage(const std::string& path, PixelRect rect, Color tint = {});
  // UTF-8 text at pixelSize; anchor is its centre (centred) or its left middle.
  void DrawText(const std::string& utf8, Vec2 anchor, float pixelSize, Color color, bool centred,
                bool bold);

  // UTF-8 text whose texture's top left is at (x, top) in output pixels with y down (the
  // interface painter places each piece of a laid-out text this way).
  void DrawTextTopLeft(const std::string& utf8, float x, float top, float pixelSize, Color color,
                       bool bold);
  // Distance from the top of a text texture to its baseline, in pixels, at that size.
  float TextAscent(float pixelSize, bool bold);
  SDL_Renderer* NativeRenderer() const { return renderer_; }

  ScenePainter& Painter() { return painter_; }
  const FontCache& Fonts() const { return *fonts_; }
  // Drawing problems seen so far (a font or texture that failed); empty when all went well.
  const std::string& LastError() const { return lastError_; }

 private:
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, std::unique_ptr<FontCache> fonts);
  static std::unique_ptr<FontCache> OpenFonts(std::string* error);
  void DrawTexts(const App& app);
  void PurgeTextures();

  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };
  CachedTexture* TextTexture(const std::string& utf8, int pixelSize, bool bold, bool centred);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned, offscreen only
  bool ownsRenderer_;
  std::unique_ptr<FontCache> fonts_;
  ScenePainter painter_;
  std::unique_ptr<UiPainter> ui_;
  uint64_t frame_ = 0;
  std::unordered_map<std::string, CachedTexture> texts_;
  std::unordered_map<std::string, CachedTexture> images_;
  std::string lastError_;
};

}  // namespace engine::sdl
