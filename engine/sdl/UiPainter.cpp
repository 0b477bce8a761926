/*
 * Turns the canvas's object tree into renderer calls, parents before children, so later objects
 * cover earlier ones. Paint fixes the scale from canvas units to pixels, Visit carries placement,
 * opacity and clip down the tree, and DrawImage and DrawText convert from y up to the output's y
 * down. unit_, outH_ and clip_ are set by Paint and read by those helpers, which therefore only
 * make sense during a Paint. Atlas textures stay cached for the painter's life, while the vertex
 * and index vectors are scratch space refilled by each FillRoundRect.
 */
#include "engine/sdl/UiPainter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiContext.h"

namespace engine::sdl {

namespace {
// Clamping comes before rounding, so an over-bright channel saturates at 255 instead of wrapping;
// 0.5 gives 128. The extra opacity multiplies the alpha channel only.
SDL_Color ToSdl(Color c, float alpha = 1) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}
}  // namespace

// SDL textures belong to the renderer that made them, so the painter has to be destroyed before
// that SDL renderer.
UiPainter::~UiPainter() {
  for (auto& [key, t] : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
}

// The top edge in canvas units, y + h, becomes the pixel y. With unit_ 0.5 and outH_ 1280, {100,
// 200, 300, 400} maps to {50, 980, 150, 200}.
SDL_FRect UiPainter::ToPixels(const ui::Rect& u) const {
  return {u.x * unit_, outH_ - (u.y + u.h) * unit_, u.w * unit_, u.h * unit_};
}

// Rounds outwards so partly covered edge pixels stay visible: a span from 10.4 to 15.6 becomes 10
// to 16. clip_ is left alone, which lets DrawImage narrow the clip briefly and then restore it.
void UiPainter::SetClip(const ui::Rect& clip) {
  SDL_FRect f = ToPixels(clip);
  SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
             static_cast<int>(std::ceil(f.x + f.w)) - static_cast<int>(std::floor(f.x)),
             static_cast<int>(std::ceil(f.y + f.h)) - static_cast<int>(std::floor(f.y))};
  renderer_.SetClip(&r);
}

void UiPainter::Paint(const App& constApp) {
  App& app = const_cast<App&>(constApp);
  ui::Canvas* canvas = engine::ui::Ui(app).canvas;
  if (!canvas || !canvas->GetObject().ActiveInHierarchy()) return;
  // Runs that did not install the font's measurer get it with their first picture.
  SdlTextMeasurer::Install(app);
  const float w = static_cast<float>(renderer_.Width());
  outH_ = static_cast<float>(renderer_.Height());
  const Vec2 size = canvas->Size();
  if (size.x <= 0 || size.y <= 0) return;
  // One scale serves both axes and comes from the width: 720 pixels over 1440 units gives 0.5.
  unit_ = w / size.x;
  const ui::Rect whole{0, 0, size.x, size.y};
  // clip_ mirrors what the renderer has; setting both here keeps Visit's comparison valid from the
  // first object on.
  clip_ = whole;
  SetClip(whole);
  Visit(canvas->GetObject(), ui::PlacementOf(canvas->GetObject()), 1, whole);
  renderer_.SetClip(nullptr);
}

// alpha and clip are passed by value, so a group or mask affects its own subtree and not its
// siblings.
void UiPainter::Visit(const Object& obj, const ui::Placement& parent, float alpha, ui::Rect clip) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  ui::Placement here = parent;
  // The canvas object keeps the placement Paint computed for it; placing it again would apply its
  // transform twice.
  if (const auto* rt = obj.GetComponent<ui::RectTransform>(); rt && !obj.GetComponent<ui::Canvas>())
    here = rt->PlaceIn(parent);
  // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
  if (const auto* group = obj.GetComponent<ui::CanvasGroup>(); group && group->enabled)
    alpha *= std::clamp(group->alpha, 0.f, 1.f);
  if (alpha <= 0.002f) return;
  if (obj.GetComponent<ui::RectMask>()) clip = clip.Intersect(here.World());
  // A child's clip can only be smaller than its parent's, so an empty one ends the whole subtree.
  if (clip.w <= 0 || clip.h <= 0) return;
  if (!(clip == clip_)) {
    clip_ = clip;
    SetClip(clip);
  }
  // Dimming reaches the images on the button's own object, not its texts or its children.
  const auto* button = obj.GetComponent<ui::Button>();
  const bool dimmed = button && !button->interactable;
  for (const auto& c : obj.Components()) {
    if (!c->enabled) continue;
    if (auto* image = dynamic_cast<const ui::Image*>(c.get()))
      DrawImage(*image, here, alpha, dimmed);
    else if (auto* text = dynamic_cast<const ui::Text*>(c.get()))
      DrawText(*text, here, alpha);
  }
  obj.ForEachChild([&](const Object& child) {
    Visit(child, here, alpha, clip);
    // A masked child leaves its narrower clip behind, so this object's clip is put back after each
    // child.
    if (!(clip == clip_)) {
      clip_ = clip;
      SetClip(clip);
    }
  });
}

// Decodes an atlas on first use. A failure is remembered as well, so a bad atlas is decoded and
// logged once instead of every frame, and yields null from then on.
SDL_Texture* UiPainter::AtlasTexture(const std::shared_ptr<ui::SpriteAtlas>& atlas) {
  auto& entry = textures_[atlas.get()];
  if (entry.texture || entry.failed) return entry.texture;
  entry.atlas = atlas;
  const std::string& png = atlas->PngBytes();
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  // The final 1 makes SDL_image close rw, also on failure. rw reads the PNG bytes in place,
  // without a copy.
  entry.texture = rw ? IMG_LoadTexture_RW(renderer_.NativeRenderer(), rw, 1) : nullptr;
  if (!entry.texture) {
    entry.failed = true;
    spdlog::error("atlas {} cannot be made a texture: {}", atlas->name, IMG_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry.texture,
                          atlas->filter == "point" ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return entry.texture;
}

// Builds a fan of triangles around the centre for the solid part, and a ring of quads around it
// that blends from color to outer.
void UiPainter::FillRoundRect(SDL_FRect r, float radius, SDL_Color color, float feather,
                              SDL_Color outer) {
  if (r.w <= 0 || r.h <= 0) return;
  // At most half the shorter side, so corner arcs cannot overlap: a 100 × 40 box turns radius 30
  // into 20.
  radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
  vertices_.clear();
  indices_.clear();
  const SDL_FPoint centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  vertices_.push_back({centre, color, {0, 0}});
  // Corners clockwise from the top right (y down), each an arc of a few segments.
  const int segs = radius * 1.f > 6 ? 8 : 2;
  const float cx[4] = {r.x + r.w - radius, r.x + r.w - radius, r.x + radius, r.x + radius};
  const float cy[4] = {r.y + radius, r.y + r.h - radius, r.y + r.h - radius, r.y + radius};
  // Degrees with y down, so -90 points up. Each arc ends at the angle where the next begins, and
  // joining those two points forms the straight side.
  const float start[4] = {-90, 0, 90, 180};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= segs; ++i) {
      const float a = (start[k] + 90.f * static_cast<float>(i) / static_cast<float>(segs)) *
                      std::numbers::pi_v<float> / 180.f;
      const float nx = std::cos(a), ny = std::sin(a);
      vertices_.push_back({{cx[k] + nx * radius, cy[k] + ny * radius}, color, {0, 0}});
      vertices_.push_back(
          {{cx[k] + nx * (radius + feather), cy[k] + ny * (radius + feather)}, outer, {0, 0}});
    }
  }
  // Vertex 0 is the centre, then come inner and outer points in pairs. With 2 segments, 4 corners
  // of 3 pairs make 25 vertices and a ring of 12; pair i sits at 1 + 2i and 2 + 2i.
  const int ring = static_cast<int>(vertices_.size() - 1) / 2;
  for (int i = 0; i < ring; ++i) {
    const int j = (i + 1) % ring;
    const int in0 = 1 + 2 * i, out0 = 2 + 2 * i, in1 = 1 + 2 * j, out1 = 2 + 2 * j;
    indices_.insert(indices_.end(), {0, in0, in1});
    // Without a feather the outer points coincide with the inner ones, so the ring is left out.
    if (feather > 0) indices_.insert(indices_.end(), {in0, out0, out1, in0, out1, in1});
  }
  renderer_.Geometry(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void UiPainter::DrawImage(const ui::Image& image, const ui::Placement& at, float alpha,
                          bool dimmed) {
  const ui::Rect world = at.World();
  if (world.w <= 0 || world.h <= 0) return;
  SDL_FRect dst = ToPixels(world);
  const float scale = unit_ * std::abs(at.scale.y);
  if (image.shadow) {
    const float blur = image.shadowBlur * scale;
    // The solid part is inset by half the blur and fades over the full blur, which centres the
    // fade on the shadow's edge: blur 20 runs from 10 pixels inside to 10 outside. The y offset is
    // subtracted because pixels count down.
    SDL_FRect s{dst.x + image.shadowOffset.x * scale + blur * 0.5f,
                dst.y - image.shadowOffset.y * scale + blur * 0.5f, dst.w - blur, dst.h - blur};
    SDL_Color sc = ToSdl(image.shadowColor, alpha);
    // Same colour with zero alpha, so the fade changes opacity and not hue.
    SDL_Color clear = sc;
    clear.a = 0;
    FillRoundRect(s, std::max(0.f, image.cornerRadius * scale - blur * 0.5f), sc, blur, clear);
  }
  Color tint = image.color;
  if (dimmed) tint = {tint.r * 0.62f, tint.g * 0.62f, tint.b * 0.62f, tint.a};
  const SDL_Color c = ToSdl(tint, alpha);
  // Comes after the shadow, so a fully transparent image still casts one.
  if (c.a == 0) return;

  // A filled image shows its left part only.
  const bool filled = image.type == ui::ImageType::Filled;
  if (filled) {
    // Filling narrows the clip rather than the rectangle, so the picture is uncovered and not
    // squeezed: 0.25 of a 400-unit image shows its left 100 units.
    const float f = std::clamp(image.fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    ui::Rect part{world.x, world.y, world.w * f, world.h};
    SetClip(clip_.Intersect(part));
  }
  const ui::Sprite* sprite = image.GetSprite();
  SDL_Texture* texture = sprite && image.Atlas() ? AtlasTexture(image.Atlas()) : nullptr;
  // Without a sprite the image is a plain rounded box, feathered by one pixel only when its
  // corners are round. A sprite whose texture is unavailable draws nothing.
  if (!texture) {
    if (!sprite) {
      SDL_Color clear = c;
      clear.a = 0;
      FillRoundRect(dst, image.cornerRadius * scale, c, image.cornerRadius > 0 ? 1.f : 0.f, clear);
    }
  } else {
    const bool sliced =
        image.type == ui::ImageType::Sliced || (filled && sprite->border != std::array<int, 4>{});
    if (!sliced) {
      SDL_Rect src{sprite->x, sprite->y, sprite->w, sprite->h};
      renderer_.Copy(texture, &src, dst, c);
    } else {
      // Nine pieces: corners at their size, edges stretched along, the middle both ways.
      const auto& b = sprite->border;  // left, bottom, right, top
      float k = image.borderScale * scale;
      float l = static_cast<float>(b[0]) * k, bt = static_cast<float>(b[1]) * k;
      float rr = static_cast<float>(b[2]) * k, t = static_cast<float>(b[3]) * k;
      // Borders wider than the element shrink together.
      const float fx = l + rr > dst.w && l + rr > 0 ? dst.w / (l + rr) : 1;
      // Borders of 30 + 30 on a side of 40 are scaled by 40 / 60, leaving 20 each and an empty
      // middle.
      const float fy = t + bt > dst.h && t + bt > 0 ? dst.h / (t + bt) : 1;
      l *= fx, rr *= fx, t *= fy, bt *= fy;
      const int sx[4] = {sprite->x, sprite->x + b[0], sprite->x + sprite->w - b[2],
                         sprite->x + sprite->w};
      // Source rows run downwards, so the top border b[3] comes first and the bottom one b[1]
      // last.
      const int sy[4] = {sprite->y, sprite->y + b[3], sprite->y + sprite->h - b[1],
                         sprite->y + sprite->h};
      // Edges on whole pixels, shared by neighbouring pieces: no seam between them.
      const float dx[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.x + dst.w - rr),
                           std::round(dst.x + dst.w)};
      const float dy[4] = {std::round(dst.y), std::round(dst.y + t), std::round(dst.y + dst.h - bt),
                           std::round(dst.y + dst.h)};
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
          SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
          SDL_FRect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
          // A zero border gives empty pieces; a sliced sprite with no borders draws just its
          // middle.
          if (src.w <= 0 || src.h <= 0 || d.w <= 0.01f || d.h <= 0.01f) continue;
          renderer_.Copy(texture, &src, d, c);
        }
      }
    }
  }
  if (filled) SetClip(clip_);
}

// Layout and wrapping happen in the element's own units; scale enters later, through ToWorld for
// positions and sy for the font size.
void UiPainter::DrawText(const ui::Text& text, const ui::Placement& at, float alpha) {
  if (text.text.empty()) return;
  const ui::Rect r = at.rect;
  const ui::TextBlock block = text.Layout(r.w);
  const float top = r.YMax() - text.BlockOffset(r.h, block.height);
  const float sy = unit_ * at.scale.y;
  for (const ui::LaidLine& line : block.lines) {
    const float lineX = r.x + text.LineOffset(r.w, line.width);
    const float baseline = top - line.baseline;  // canvas units, y up
    for (const ui::LaidRun& run : line.runs) {
      const float px = run.size * sy;
      // Also skips a negative vertical scale, which makes px negative.
      if (px < 3) continue;
      const Vec2 origin = at.ToWorld({lineX + run.x, baseline});
      const float x = origin.x * unit_;
      const float ascent = renderer_.TextAscent(px, run.bold);
      // The renderer places text by its top left, the layout by its baseline: with outH_ 1000,
      // unit_ 1, a baseline at 400 and an ascent of 20, the text starts at y 580.
      const float y = outH_ - origin.y * unit_ - ascent;
      if (text.shadow)
        renderer_.DrawTextTopLeft(run.text, x + px * 0.04f, y + px * 0.06f, px,
                                  Color{0, 0, 0, 0.35f * run.color.a * alpha}, run.bold);
      Color col = run.color;
      col.a *= alpha;
      renderer_.DrawTextTopLeft(run.text, x, y, px, col, run.bold);
    }
  }
}

}  // namespace engine::sdl
