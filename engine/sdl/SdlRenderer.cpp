/*
 * Draws a frame in two steps: Render records background, scene, texts and UI into one of two draw
 * lists, then replays only the areas that differ from the list of the frame before. Copy, Geometry
 * and SetClip record while recording_ is set and otherwise act on the renderer at once. The
 * picture survives between frames in the offscreen surface or in target_, which Present copies to
 * the window. Under a software renderer, scaled or tinted copies and shapes are drawn once into
 * cached textures. Serial numbers identify textures in the lists and cache keys.
 */
#include "engine/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Renderables.h"

namespace engine::sdl {

namespace {
// Values outside 0 to 1 are clamped before scaling, so the byte cannot wrap; 0.5 gives 127.5,
// which rounds to 128.
SDL_Color ToSdl(Color c) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Textures not drawn for this many frames are let go.
constexpr uint64_t kTextureKeepFrames = 90;
// Scaled sprites kept beyond this many pixels are let go, the longest unused first; those of an
// animation (a panel growing in) are each used for a frame only.
constexpr int64_t kScaledPixelBudget = 4 * 1080 * 1920;
}  // namespace

std::unique_ptr<FontCache> SdlRenderer::OpenFonts(std::string* error) {
  std::string why;
  auto file = FontFinder::FindCjkFont(FontFinder::kPreferredFamily, &why);
  if (!file) {
    if (error) *error = why;
    return nullptr;
  }
  auto fonts = std::make_unique<FontCache>(*file);
  // One size is loaded as a trial, so an unusable font file fails here with a reason and not at
  // the first text.
  if (!fonts->Get(32, false)) {
    if (error) *error = fonts->LastError();
    return nullptr;
  }
  return fonts;
}

// The window's renderer is only borrowed: the null surface passed on makes ownsRenderer_ false,
// and the destructor leaves the renderer alone.
std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Renderer* renderer, std::string* error) {
  if (!renderer) {
    if (error) *error = "no window renderer";
    return nullptr;
  }
  auto fonts = OpenFonts(error);
  if (!fonts) return nullptr;
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, std::move(fonts)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "offscreen size must be positive";
    return nullptr;
  }
  auto fonts = OpenFonts(error);
  if (!fonts) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    if (error) *error = std::string("cannot create an offscreen surface: ") + SDL_GetError();
    return nullptr;
  }
  // This renderer draws straight into the surface's memory, so the surface has to outlive it.
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    if (error) *error = std::string("cannot create the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, std::move(fonts)));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface,
                         std::unique_ptr<FontCache> fonts)
    : renderer_(renderer),
      surface_(surface),
      ownsRenderer_(surface != nullptr),
      fonts_(std::move(fonts)) {
  IMG_Init(IMG_INIT_PNG);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  // The prepared textures need both a software renderer and render targets; without either,
  // PreparedCopy and PreparedShape return null and the plain drawing is recorded.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) != 0 && SDL_RenderTargetSupported(renderer_);
  ui_ = std::make_unique<UiPainter>(*this);
}

SdlRenderer::~SdlRenderer() {
  // The order matters: the UI painter holds a reference to this object, the textures belong to the
  // renderer, and a software renderer draws into the surface, which therefore goes last.
  ui_.reset();
  for (auto* cache : {&texts_, &images_})
    for (auto& [key, t] : *cache) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : prepared_) SDL_DestroyTexture(t.texture);
  if (background_) SDL_DestroyTexture(background_);
  if (target_) SDL_DestroyTexture(target_);
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// SDL reports the size of the current render target, so this is the kept picture's size while
// target_ is set.
int SdlRenderer::Width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderer::Height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderer::FillRect(PixelRect rect, Color color) {
  FillGradient(rect, color, color);
}

void SdlRenderer::FillGradient(PixelRect r, Color top, Color bottom) {
  float h = static_cast<float>(Height());
  // Flips to y down: in a target 1000 high, a rectangle at y 100 with height 50 spans 850 to 900,
  // and y0 is its upper edge.
  float y0 = h - (r.y + r.h), y1 = h - r.y;
  SDL_Color t = ToSdl(top), b = ToSdl(bottom);
  SDL_Vertex v[4] = {{{r.x, y0}, t, {0, 0}},
                     {{r.x + r.w, y0}, t, {0, 0}},
                     {{r.x + r.w, y1}, b, {0, 0}},
                     {{r.x, y1}, b, {0, 0}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  Geometry(v, 4, indices, 6);
}

void SdlRenderer::SetClip(const SDL_Rect* clip) {
  if (recording_)
    frames_[current_].SetClip(clip);
  else
    SDL_RenderSetClipRect(renderer_, clip);
}

void SdlRenderer::Geometry(const SDL_Vertex* vertices, int count, const int* indices,
                           int indexCount) {
  if (recording_) {
    SDL_Point at{};
    // The texture already holds the shape's colours, so it is shown untinted at its whole-pixel
    // corner. On null the triangles themselves are recorded.
    if (SDL_Texture* shape = PreparedShape(vertices, count, indices, indexCount, &at)) {
      int w = 0, h = 0;
      SDL_QueryTexture(shape, nullptr, nullptr, &w, &h);
      frames_[current_].AddCopy(shape, Serial(shape), nullptr,
                                {static_cast<float>(at.x), static_cast<float>(at.y),
                                 static_cast<float>(w), static_cast<float>(h)},
                                {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
      return;
    }
    frames_[current_].AddGeometry(vertices, count, indices, indexCount);
    return;
  }
  EnsureTarget();
  // Drawing outside Render changes the kept picture without the lists knowing, so the next Render
  // has to redraw everything.
  drawWhole_ = true;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, vertices, count, indices, indexCount);
}

void SdlRenderer::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst,
                       SDL_Color mod) {
  if (recording_) {
    if (SDL_Texture* prepared = PreparedCopy(texture, src, dst, mod)) {
      int w = 0, h = 0;
      SDL_QueryTexture(prepared, nullptr, nullptr, &w, &h);
      // The tint is already in the prepared texture; only the opacity is still to be applied. The
      // position is truncated to match the size chosen in PreparedCopy.
      frames_[current_].AddCopy(
          prepared, Serial(prepared), nullptr,
          {std::trunc(dst.x), std::trunc(dst.y), static_cast<float>(w), static_cast<float>(h)},
          {255, 255, 255, mod.a}, SDL_BLENDMODE_BLEND);
      return;
    }
    frames_[current_].AddCopy(texture, Serial(texture), src, dst, mod, SDL_BLENDMODE_BLEND);
    return;
  }
  EnsureTarget();
  drawWhole_ = true;
  SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(texture, mod.a);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, texture, src, &dst);
}

// Returns the texture cached under key, or makes one of w x h and lets draw fill it. A hit is
// stamped with the current frame, which protects it from PurgePrepared. Null means no texture
// could be created, and callers fall back to plain drawing.
SDL_Texture* SdlRenderer::PrepareTexture(uint64_t key, int w, int h,
                                         const std::function<void()>& draw) {
  if (auto it = prepared_.find(key); it != prepared_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  SDL_Texture* out =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!out) return nullptr;
  // This runs in the middle of recording, so the target in use is remembered and set again
  // afterwards; otherwise the replay would land in the cached texture.
  SDL_Texture* drawingInto = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, out);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Cleared to fully transparent, so pixels that draw does not cover show nothing later.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  draw();
  SDL_SetRenderTarget(renderer_, drawingInto);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
  prepared_.emplace(key, CachedTexture{out, w, h, frame_});
  preparedPixels_ += static_cast<int64_t>(w) * h;
  return out;
}

SDL_Texture* SdlRenderer::PreparedCopy(SDL_Texture* texture, const SDL_Rect* src,
                                       const SDL_FRect& dst, SDL_Color mod) {
  if (!software_) return nullptr;
  // The software renderer shows a copy at the whole pixels its rectangle truncates to.
  const int outW = static_cast<int>(dst.w), outH = static_cast<int>(dst.h);
  SDL_Rect from{0, 0, 0, 0};
  if (src) {
    from = *src;
  } else {
    SDL_QueryTexture(texture, nullptr, nullptr, &from.w, &from.h);
  }
  const bool tinted = mod.r != 255 || mod.g != 255 || mod.b != 255;
  // A copy at its own size and without tint gains nothing from a second texture. A 100 x 40 source
  // shown at 50.9 x 20 is prepared as 50 x 20.
  if (outW <= 0 || outH <= 0 || (outW == from.w && outH == from.h && !tinted)) return nullptr;
  DrawList::Hasher key;
  // The leading 1 keeps the keys of copies apart from those of shapes, which start with 2, as both
  // share prepared_. Opacity is left out of the key, so a fading sprite goes on using one texture.
  key.Value(1);
  key.Value(Serial(texture));
  key.Value(from);
  key.Value(outW);
  key.Value(outH);
  key.Value(mod.r);
  key.Value(mod.g);
  key.Value(mod.b);
  // Scaled and tinted as they are, alpha and all; the opacity is applied where it is shown.
  return PrepareTexture(key.Get(), outW, outH, [&] {
    // Without blending, the source's alpha is written as it is instead of being mixed with the
    // transparent ground.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer_, texture, &from, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  });
}

// Draws the triangles once into a texture of their own and sets at to the pixel where its top left
// corner belongs. Null when there is nothing to prepare or the area is too large.
SDL_Texture* SdlRenderer::PreparedShape(const SDL_Vertex* vertices, int count, const int* indices,
                                        int indexCount, SDL_Point* at) {
  if (!software_ || count <= 0) return nullptr;
  const SDL_FRect e = DrawList::Extent(vertices, count);
  // Moved by whole pixels only, so the triangles cover the same pixels inside the texture.
  at->x = static_cast<int>(std::floor(e.x));
  at->y = static_cast<int>(std::floor(e.y));
  // One pixel more than the rounded extent: from x 10.3 with width 20.4, the left is 10, the right
  // rounds up to 31, and w is 22.
  const int w = static_cast<int>(std::ceil(e.x + e.w)) - at->x + 1;
  const int h = static_cast<int>(std::ceil(e.y + e.h)) - at->y + 1;
  // The product is taken in 64 bits, so a huge extent cannot overflow before it is refused.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > 4096 * 4096) return nullptr;
  std::vector<SDL_Vertex> local(vertices, vertices + count);
  for (SDL_Vertex& v : local) {
    // Positions relative to the corner make the key independent of place: a vertex at 10.25 and
    // the same one moved to 30.25 both become 0.25 and find the same texture.
    v.position.x -= static_cast<float>(at->x);
    v.position.y -= static_cast<float>(at->y);
  }
  DrawList::Hasher key;
  key.Value(2);
  key.Bytes(local.data(), local.size() * sizeof(SDL_Vertex));
  if (indices) key.Bytes(indices, static_cast<size_t>(indexCount) * sizeof(int));
  key.Value(w);
  key.Value(h);
  // The shape's own colours and opacities, unblended; blended where it is shown.
  return PrepareTexture(key.Get(), w, h, [&] {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, local.data(), count, indices, indexCount);
  });
}

// Has to run after recording, when the textures of this frame carry its number, and before the
// replay that uses them. Those are spared even if they alone exceed the budget.
void SdlRenderer::PurgePrepared() {
  if (preparedPixels_ <= kScaledPixelBudget) return;
  std::vector<std::pair<uint64_t, uint64_t>> byAge;
  for (const auto& [key, t] : prepared_)
    if (t.lastUsed < frame_) byAge.emplace_back(t.lastUsed, key);
  // Pairs sort by last use first, so the longest unused textures go first, and only until the
  // total is back within the budget.
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [age, key] : byAge) {
    if (preparedPixels_ <= kScaledPixelBudget) break;
    auto it = prepared_.find(key);
    preparedPixels_ -= static_cast<int64_t>(it->second.w) * it->second.h;
    Forget(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    prepared_.erase(it);
  }
}

// Numbers are handed out on first sight and not reused, so they identify a texture better than its
// address does.
uint64_t SdlRenderer::Serial(SDL_Texture* texture) {
  auto [it, added] = serials_.try_emplace(texture, nextSerial_);
  if (added) ++nextSerial_;
  return it->second;
}

// Needed before a texture is destroyed while rendering goes on: SDL may give a new texture the
// same address, which would then inherit the old number and match stale cache keys or an unchanged
// list entry.
void SdlRenderer::Forget(SDL_Texture* texture) {
  serials_.erase(texture);
}

// Makes target_ the render target, creating it anew when the window's size has changed. Offscreen
// there is nothing to do, since the surface itself keeps the picture.
void SdlRenderer::EnsureTarget() {
  if (surface_ || !SDL_RenderTargetSupported(renderer_)) return;
  int w = 0, h = 0;
  // The window has to be the target while its size is read; with target_ set, SDL would report
  // that texture's size and a resize would go unnoticed.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  int tw = 0, th = 0;
  if (target_) SDL_QueryTexture(target_, nullptr, nullptr, &tw, &th);
  if (!target_ || tw != w || th != h) {
    if (target_) SDL_DestroyTexture(target_);
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    // A new texture holds no earlier picture to build on, so changed areas alone would not fill
    // it.
    drawWhole_ = true;
  }
  if (target_) SDL_SetRenderTarget(renderer_, target_);
}

// Keeps one texture and rebuilds it only when the size or a colour changes. On null, Render
// records no background.
SDL_Texture* SdlRenderer::Background(int w, int h, Color top, Color bottom) {
  if (background_ && backgroundW_ == w && backgroundH_ == h && backgroundTop_ == top &&
      backgroundBottom_ == bottom)
    return background_;
  if (background_) {
    Forget(background_);
    SDL_DestroyTexture(background_);
  }
  background_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!background_) return nullptr;
  backgroundW_ = w;
  backgroundH_ = h;
  backgroundTop_ = top;
  backgroundBottom_ = bottom;
  // Opaque, top to bottom, as the window's clear colour under a vertical gradient.
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // The first row gets top and the last bottom; a single row would divide by zero, so it takes
    // top.
    const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.f;
    const SDL_Color c =
        ToSdl({Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), 1.f});
    // The gradient's opacity is worked in as if laid over black: a channel of 200 at opacity 0.5
    // becomes 100, and the pixel itself stays opaque.
    const float a = Lerp(top.a, bottom.a, t);
    auto over = [a](Uint8 v) {
      return static_cast<Uint32>(std::lround(v * std::clamp(a, 0.f, 1.f)));
    };
    const Uint32 argb = 0xff000000u | over(c.r) << 16 | over(c.g) << 8 | over(c.b);
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * w, w, argb);
  }
  SDL_UpdateTexture(background_, nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(background_, SDL_BLENDMODE_NONE);
  return background_;
}

// Loaded images are kept by path until the renderer is destroyed, so a file changed later is not
// read again. A failed load is not remembered and is tried anew at the next call.
bool SdlRenderer::DrawImage(const std::string& path, PixelRect rect, Color tint) {
  auto it = images_.find(path);
  if (it == images_.end()) {
    SDL_Texture* texture = IMG_LoadTexture(renderer_, path.c_str());
    if (!texture) {
      lastError_ = "cannot load image " + path + ": " + IMG_GetError();
      return false;
    }
    CachedTexture entry{texture, 0, 0, frame_};
    SDL_QueryTexture(texture, nullptr, nullptr, &entry.w, &entry.h);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    it = images_.emplace(path, entry).first;
  }
  SDL_FRect dst{rect.x, static_cast<float>(Height()) - (rect.y + rect.h), rect.w, rect.h};
  Copy(it->second.texture, nullptr, dst, ToSdl(tint));
  return true;
}

// Returns the cached texture of a text, rendering it on first use. The pointer leads into texts_
// and holds until PurgeTextures removes the entry.
SdlRenderer::CachedTexture* SdlRenderer::TextTexture(const std::string& utf8, int pixelSize,
                                                     bool bold, bool centred) {
  // Bold, centred "Hi" at size 32 has the key 32bc|Hi. Colour is not part of it.
  std::string key =
      std::to_string(pixelSize) + (bold ? "b" : "r") + (centred ? "c" : "l") + '|' + utf8;
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = fonts_->Get(pixelSize, bold);
  if (!font) {
    lastError_ = fonts_->LastError();
    return nullptr;
  }
  // White glyphs, tinted when drawn, so one texture serves every colour and opacity.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  // Only text with a line break takes the wrapped path; width 0 there means lines break at
  // newlines alone.
  if (utf8.find('\n') != std::string::npos) {
    TTF_SetFontWrappedAlign(font, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, 0);
  } else {
    surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  }
  if (!surface) {
    lastError_ = std::string("cannot draw text: ") + TTF_GetError();
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  // The size is taken before the surface is freed, and the texture is checked after that, so the
  // surface is released on failure too.
  CachedTexture entry{texture, surface->w, surface->h, frame_};
  SDL_FreeSurface(surface);
  if (!texture) {
    lastError_ = std::string("cannot make a text texture: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return &texts_.emplace(std::move(key), entry).first->second;
}

void SdlRenderer::DrawText(const std::string& utf8, Vec2 anchor, float pixelSize, Color color,
                           bool centred, bool bold) {
  // Empty text is skipped before rendering, where it would count as an error.
  if (utf8.empty() || color.a <= 0) return;
  CachedTexture* t = TextTexture(utf8, static_cast<int>(std::lround(pixelSize)), bold, centred);
  if (!t) return;
  float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
  float x = centred ? anchor.x - w * 0.5f : anchor.x;
  // The anchor marks the text's vertical middle with y up: height 1000, anchor 300 and a text 40
  // high put the top edge at 680.
  float y = static_cast<float>(Height()) - anchor.y - h * 0.5f;
  // Whole pixels keep the glyphs from being resampled and blurred.
  SDL_FRect dst{std::round(x), std::round(y), w, h};
  Copy(t->texture, nullptr, dst, ToSdl(color));
}

// Unlike DrawText, top is measured downwards from the upper edge of the target, so nothing is
// flipped.
void SdlRenderer::DrawTextTopLeft(const std::string& utf8, float x, float top, float pixelSize,
                                  Color color, bool bold) {
  if (utf8.empty() || color.a <= 0) return;
  CachedTexture* t = TextTexture(utf8, static_cast<int>(std::lround(pixelSize)), bold, false);
  if (!t) return;
  SDL_FRect dst{std::round(x), std::round(top), static_cast<float>(t->w), static_cast<float>(t->h)};
  Copy(t->texture, nullptr, dst, ToSdl(color));
}

float SdlRenderer::TextAscent(float pixelSize, bool bold) {
  TTF_Font* font = fonts_->Get(static_cast<int>(std::lround(pixelSize)), bold);
  // Without a font, a share of the size stands in, so layouts still get a usable number.
  return font ? static_cast<float>(TTF_FontAscent(font)) : pixelSize * 0.9f;
}

void SdlRenderer::DrawTexts(const App& app) {
  float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  // The reference canvas fits the screen and sits in its middle, as the 3-D view does.
  float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  // On a screen 1000 wide where the scaled canvas takes 800, ox is 100. One of the two offsets is
  // 0, as the smaller ratio fills its side.
  float ox = (w - kReferenceWidth * scale) * 0.5f, oy = (h - kReferenceHeight * scale) * 0.5f;
  auto visit = [&](auto& self, const Object& obj) -> void {
    // Returning before the children hides the whole subtree of an inactive or destroyed object.
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    for (const auto& c : obj.Components()) {
      auto* text = dynamic_cast<const Text*>(c.get());
      if (!text || !text->enabled) continue;
      DrawText(text->text, {ox + text->position.x * scale, oy + text->position.y * scale},
               text->fontSize * scale, text->color, text->centred, text->bold);
    }
    obj.ForEachChild([&](const Object& child) { self(self, child); });
  };
  visit(visit, const_cast<App&>(app).Root());
}

void SdlRenderer::PurgeTextures() {
  std::erase_if(texts_, [this](auto& entry) {
    // A text last used in frame 10 stays through frame 100 and goes in frame 101.
    if (frame_ - entry.second.lastUsed <= kTextureKeepFrames) return false;
    Forget(entry.second.texture);
    SDL_DestroyTexture(entry.second.texture);
    return true;
  });
}

void SdlRenderer::Render(const App& app) {
  // Counted up first, because the caches stamp what they use with this number and measure age by
  // it.
  ++frame_;
  PurgeTextures();
  EnsureTarget();
  const int w = Width(), h = Height();
  const Camera* camera = app.MainCamera();
  // Without a main camera, the default camera's colours still give a background.
  Camera fallback;
  Color top = camera ? camera->background : fallback.background;
  Color bottom = camera ? camera->backgroundBottom : fallback.backgroundBottom;

  // The two lists take turns; after the switch the other one holds the previous frame for the
  // comparison below.
  current_ ^= 1;
  DrawList& list = frames_[current_];
  list.Begin(w, h);
  // From here nothing reaches the kept picture; textures prepared on the way are drawn into their
  // own targets.
  recording_ = true;
  if (SDL_Texture* background = Background(w, h, top, bottom))
    list.AddCopy(background, Serial(background), nullptr,
                 {0, 0, static_cast<float>(w), static_cast<float>(h)}, {255, 255, 255, 255},
                 SDL_BLENDMODE_NONE);
  // An inactive camera shows no scene, but its background colours, the texts and the UI are still
  // drawn.
  if (camera && camera->GetObject().ActiveInHierarchy()) {
    painter_.Build(app, *camera, w, h);
    const auto& v = painter_.Vertices();
    for (const ScenePainter::Piece& piece : painter_.Pieces())
      list.AddGeometry(v.data() + piece.first, static_cast<int>(piece.count), nullptr, 0);
  }
  DrawTexts(app);
  ui_->Paint(app);
  // Ends any clip still set, while recording is on, so that it goes into the list and not to the
  // renderer.
  SetClip(nullptr);
  recording_ = false;
  PurgePrepared();

  // Only what differs from the kept picture is drawn again.
  const std::vector<SDL_Rect> areas =
      drawWhole_ ? std::vector<SDL_Rect>{{0, 0, w, h}} : list.ChangedAreas(frames_[current_ ^ 1]);
  // Drawing outside Render from now on sets it again for the next frame.
  drawWhole_ = false;
  lastRedrawn_ = 0;
  for (const SDL_Rect& area : areas) {
    list.Replay(renderer_, area);
    lastRedrawn_ += static_cast<int64_t>(area.w) * area.h;
  }
}

// Offscreen there is no window to show anything in, and the surface already holds the result.
void SdlRenderer::Present() {
  if (surface_) return;
  if (target_) {
    // The kept picture goes to the window; drawing goes on into it.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    // The whole picture is copied each time, because a window's back buffer is not guaranteed to
    // keep its content after being presented.
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    return;
  }
  SDL_RenderPresent(renderer_);
}

std::vector<uint32_t> SdlRenderer::Pixels() {
  // SDL may still hold batched drawing commands; they have to be carried out before the pixels are
  // read.
  SDL_RenderFlush(renderer_);
  const int w = Width(), h = Height();
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Reads from the current target, which is the kept picture when there is one. Rows are w * 4
  // bytes apart, and a failed read returns an empty vector.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    pixels.clear();
  return pixels;
}

bool SdlRenderer::SavePng(const std::string& path, std::string* error) {
  // The surface is read directly below, so pending drawing has to reach it first.
  SDL_RenderFlush(renderer_);
  int result = -1;
  if (surface_) {
    result = IMG_SavePNG(surface_, path.c_str());
  } else {
    std::vector<uint32_t> pixels = Pixels();
    // This surface borrows the memory of pixels, so the vector has to stay alive and unchanged
    // until the surface is freed.
    SDL_Surface* shot =
        pixels.empty() ? nullptr
                       : SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Width(), Height(), 32,
                                                            Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (shot) result = IMG_SavePNG(shot, path.c_str());
    if (shot) SDL_FreeSurface(shot);
  }
  // The result is still -1 when no pixels could be read or no surface made, so those cases are
  // reported as a failed write too.
  if (result != 0) {
    if (error) *error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine::sdl
