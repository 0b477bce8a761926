#include "engine/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Renderables.h"

namespace engine::sdl {

namespace {
SDL_Color ToSdl(Color c) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Textures not drawn for this many frames are let go.
constexpr uint64_t kTextureKeepFrames = 90;
}  // namespace

std::unique_ptr<FontCache> SdlRenderer::OpenFonts(std::string* error) {
  std::string why;
  auto file = FontFinder::FindCjkFont(FontFinder::kPreferredFamily, &why);
  if (!file) {
    if (error) *error = why;
    return nullptr;
  }
  auto fonts = std::make_unique<FontCache>(*file);
  if (!fonts->Get(32, false)) {
    if (error) *error = fonts->LastError();
    return nullptr;
  }
  return fonts;
}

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
  ui_ = std::make_unique<UiPainter>(*this);
}

SdlRenderer::~SdlRenderer() {
  ui_.reset();
  for (auto* cache : {&texts_, &images_})
    for (auto& [key, t] : *cache) SDL_DestroyTexture(t.texture);
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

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
  float y0 = h - (r.y + r.h), y1 = h - r.y;
  SDL_Color t = ToSdl(top), b = ToSdl(bottom);
  SDL_Vertex v[4] = {{{r.x, y0}, t, {0, 0}},
                     {{r.x + r.w, y0}, t, {0, 0}},
                     {{r.x + r.w, y1}, b, {0, 0}},
                     {{r.x, y1}, b, {0, 0}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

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
  SDL_Color c = ToSdl(tint);
  SDL_SetTextureColorMod(it->second.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(it->second.texture, c.a);
  SDL_FRect dst{rect.x, static_cast<float>(Height()) - (rect.y + rect.h), rect.w, rect.h};
  SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
  return true;
}

SdlRenderer::CachedTexture* SdlRenderer::TextTexture(const std::string& utf8, int pixelSize,
                                                     bool bold, bool centred) {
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
  if (utf8.empty() || color.a <= 0) return;
  CachedTexture* t = TextTexture(utf8, static_cast<int>(std::lround(pixelSize)), bold, centred);
  if (!t) return;
  SDL_Color c = ToSdl(color);
  SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t->texture, c.a);
  float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
  float x = centred ? anchor.x - w * 0.5f : anchor.x;
  float y = static_cast<float>(Height()) - anchor.y - h * 0.5f;
  SDL_FRect dst{std::round(x), std::round(y), w, h};
  SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

void SdlRenderer::DrawTextTopLeft(const std::string& utf8, float x, float top, float pixelSize,
                                  Color color, bool bold) {
  if (utf8.empty() || color.a <= 0) return;
  CachedTexture* t = TextTexture(utf8, static_cast<int>(std::lround(pixelSize)), bold, false);
  if (!t) return;
  SDL_Color c = ToSdl(color);
  SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t->texture, c.a);
  SDL_FRect dst{std::round(x), std::round(top), static_cast<float>(t->w), static_cast<float>(t->h)};
  SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

float SdlRenderer::TextAscent(float pixelSize, bool bold) {
  TTF_Font* font = fonts_->Get(static_cast<int>(std::lround(pixelSize)), bold);
  return font ? static_cast<float>(TTF_FontAscent(font)) : pixelSize * 0.9f;
}

void SdlRenderer::DrawTexts(const App& app) {
  float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  // The reference canvas fits the screen and sits in its middle, as the 3-D view does.
  float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  float ox = (w - kReferenceWidth * scale) * 0.5f, oy = (h - kReferenceHeight * scale) * 0.5f;
  auto visit = [&](auto& self, const Object& obj) -> void {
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
    if (frame_ - entry.second.lastUsed <= kTextureKeepFrames) return false;
    SDL_DestroyTexture(entry.second.texture);
    return true;
  });
}

void SdlRenderer::Render(const App& app) {
  ++frame_;
  PurgeTextures();
  float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  const Camera* camera = app.MainCamera();
  Camera fallback;
  Color top = camera ? camera->background : fallback.background;
  Color bottom = camera ? camera->backgroundBottom : fallback.backgroundBottom;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  FillGradient({0, 0, w, h}, top, bottom);

  if (camera && camera->GetObject().ActiveInHierarchy()) {
    painter_.Build(app, *camera, static_cast<int>(w), static_cast<int>(h));
    const auto& v = painter_.Vertices();
    if (!v.empty())
      SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
  }
  DrawTexts(app);
  ui_->Paint(app);
}

void SdlRenderer::Present() {
  if (!surface_) SDL_RenderPresent(renderer_);
}

bool SdlRenderer::SavePng(const std::string& path, std::string* error) {
  SDL_RenderFlush(renderer_);
  int result = -1;
  if (surface_) {
    result = IMG_SavePNG(surface_, path.c_str());
  } else {
    int w = Width(), h = Height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                     shot->pitch) == 0)
      result = IMG_SavePNG(shot, path.c_str());
    if (shot) SDL_FreeSurface(shot);
  }
  if (result != 0) {
    if (error) *error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine::sdl
