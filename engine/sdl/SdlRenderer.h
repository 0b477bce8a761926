// Draws the App's scene with SDL2: the camera's background gradient, the 3-D board (meshes,
// shadows, trails), then screen-space texts in the CJK font. Draws into a window's renderer or
// into an offscreen software surface (no display needed) that SavePng writes out. A frame is
// recorded as a draw list first and only the parts that differ from the frame before are drawn
// again, over the picture kept from then: a software renderer (a window without a GPU, the
// screenshots) spends its time on what moves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/sdl/DrawList.h"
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
  // What was drawn last, as ARGB pixels row by row from the top; empty when it cannot be read.
  std::vector<uint32_t> Pixels();

  // Drawing primitives, in output pixels with y up. Outside Render each is drawn at once over
  // what is there (and the next frame is drawn whole); inside it, it joins the frame's list.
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

  // The primitives the painters draw with, in output pixels with y down: the clip of what
  // follows (null for none), blended triangles, and a texture copied with a colour and opacity.
  void SetClip(const SDL_Rect* clip);
  void Geometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
  void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color mod);

  // The next Render draws the whole picture (after the window's content was lost, say).
  void DrawWholeNextFrame() { drawWhole_ = true; }
  // Output pixels the last Render drew again (the whole picture for the first frame).
  int64_t LastRedrawnPixels() const { return lastRedrawn_; }

  ScenePainter& Painter() { return painter_; }
  const FontCache& Fonts() const { return *fonts_; }
  // Drawing problems seen so far (a font or texture that failed); empty when all went well.
  const std::string& LastError() const { return lastError_; }

 private:
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, std::unique_ptr<FontCache> fonts);
  static std::unique_ptr<FontCache> OpenFonts(std::string* error);
  void DrawTexts(const App& app);
  void PurgeTextures();
  // The name of a texture's content, for the draw list; a texture let go is forgotten.
  uint64_t Serial(SDL_Texture* texture);
  void Forget(SDL_Texture* texture);
  // A window's picture is kept in a texture of its own, drawn into and shown each frame.
  void EnsureTarget();
  // The background gradient, made once per size and colours and copied where needed.
  SDL_Texture* Background(int w, int h, Color top, Color bottom);
  // A software renderer draws a sprite scaled and tinted, or an interface shape (a rounded
  // panel, its soft shadow), once into a texture of the size it is shown at, and copies that
  // from then on: a plain copy is many times cheaper than scaling, tinting or filling shaded
  // triangles, and drawn in parts it gives the same pixels as drawn whole. Null when there is
  // nothing to gain (a sprite at its own size and colour, a hardware renderer).
  SDL_Texture* PreparedCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                            SDL_Color mod);
  SDL_Texture* PreparedShape(const SDL_Vertex* vertices, int count, const int* indices,
                             int indexCount, SDL_Point* at);
  // Draws into a new texture of that size, cleared to transparent; false when none can be made.
  SDL_Texture* PrepareTexture(uint64_t key, int w, int h, const std::function<void()>& draw);
  void PurgePrepared();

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
  std::unordered_map<SDL_Texture*, uint64_t> serials_;
  // Prepared textures by a hash of what they hold.
  std::unordered_map<uint64_t, CachedTexture> prepared_;
  int64_t preparedPixels_ = 0;
  bool software_ = false;
  uint64_t nextSerial_ = 1;
  DrawList frames_[2];
  int current_ = 0;
  bool recording_ = false;
  bool drawWhole_ = true;  // the kept picture is not the last frame's list
  int64_t lastRedrawn_ = 0;
  SDL_Texture* target_ = nullptr;  // window only
  SDL_Texture* background_ = nullptr;
  int backgroundW_ = 0, backgroundH_ = 0;
  Color backgroundTop_, backgroundBottom_;
  std::string lastError_;
};

}  // namespace engine::sdl
