/*
 * Records a frame's drawing as commands and works out which parts of the picture differ from an
 * earlier frame. The Add methods store geometry or copy parameters and hash what decides the
 * pixels; Add then drops invisible commands and mixes the clip into the key. ChangedAreas pairs
 * the commands of two lists by key and gathers the bounds of those left unpaired or reordered.
 * Replay then redraws the commands inside one such area, in recorded order.
 */
#include "engine/sdl/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine::sdl {

namespace {

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect* out) {
  return SDL_IntersectRect(&a, &b, out) == SDL_TRUE;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

int64_t Area(const SDL_Rect& r) {
  return static_cast<int64_t>(r.w) * r.h;
}

// Pixels of [x0, x1] x [y0, y1] with a margin for rounding, as a rectangle.
SDL_Rect Cover(float x0, float y0, float x1, float y1) {
  // For x from 10.3 to 20.6 this gives left 8 and right 23, a width of 15.
  const int left = static_cast<int>(std::floor(x0)) - 2;
  const int top = static_cast<int>(std::floor(y0)) - 2;
  const int right = static_cast<int>(std::ceil(x1)) + 2;
  const int bottom = static_cast<int>(std::ceil(y1)) + 2;
  return {left, top, right - left, bottom - top};
}

}  // namespace

void DrawList::Hasher::Bytes(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h_ ^= p[i];
    h_ *= 0x100000001b3ull;
  }
}

SDL_FRect DrawList::Extent(const SDL_Vertex* vertices, int count) {
  float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, vertices[i].position.x);
    x1 = std::max(x1, vertices[i].position.x);
    y0 = std::min(y0, vertices[i].position.y);
    y1 = std::max(y1, vertices[i].position.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void DrawList::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  clipped_ = false;
  commands_.clear();
  vertices_.clear();
  indices_.clear();
}

void DrawList::SetClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
}

void DrawList::Add(Command c, uint64_t key) {
  const SDL_Rect screen{0, 0, width_, height_};
  SDL_Rect visible;
  // A command with no visible pixels is never stored, so it cannot show up as a change later.
  if (!Intersect(c.bounds, screen, &visible)) return;
  if (clipped_ && !Intersect(visible, clip_, &visible)) return;
  c.bounds = visible;
  c.clipped = clipped_;
  c.clip = clip_;
  Hasher h;
  h.Value(key);
  h.Value(c.clipped);
  // The clip is hashed only while it applies; otherwise a leftover rectangle in clip_ would make
  // equal commands look different.
  if (c.clipped) h.Value(c.clip);
  c.key = h.Get();
  commands_.push_back(c);
}

void DrawList::AddGeometry(const SDL_Vertex* vertices, int count, const int* indices,
                           int indexCount) {
  if (count <= 0) return;
  Command c;
  // Offsets are kept instead of pointers because the shared vectors reallocate as they grow. The
  // indices count from this command's own first vertex, which is where Replay points SDL.
  c.firstVertex = static_cast<uint32_t>(vertices_.size());
  c.vertexCount = static_cast<uint32_t>(count);
  c.firstIndex = static_cast<uint32_t>(indices_.size());
  c.indexCount = indices ? static_cast<uint32_t>(indexCount) : 0;
  vertices_.insert(vertices_.end(), vertices, vertices + count);
  if (indices) indices_.insert(indices_.end(), indices, indices + indexCount);
  const SDL_FRect e = Extent(vertices, count);
  c.bounds = Cover(e.x, e.y, e.x + e.w, e.y + e.h);
  Hasher h;
  h.Bytes(vertices, sizeof(SDL_Vertex) * static_cast<size_t>(count));
  if (indices) h.Bytes(indices, sizeof(int) * static_cast<size_t>(indexCount));
  Add(c, h.Get());
}

void DrawList::AddCopy(SDL_Texture* texture, uint64_t serial, const SDL_Rect* src,
                       const SDL_FRect& dst, SDL_Color mod, SDL_BlendMode blend) {
  if (!texture || dst.w <= 0 || dst.h <= 0) return;
  Command c;
  c.copy = true;
  c.texture = texture;
  c.wholeSource = src == nullptr;
  if (src) c.src = *src;
  c.dst = dst;
  c.mod = mod;
  c.blend = blend;
  c.bounds = Cover(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
  Hasher h;
  // The serial goes into the key in place of the texture's address, which a later texture may
  // reuse.
  h.Value(serial);
  h.Value(c.wholeSource);
  h.Value(c.src);
  h.Value(c.dst);
  h.Value(c.mod);
  h.Value(c.blend);
  Add(c, h.Get());
}

std::vector<SDL_Rect> DrawList::ChangedAreas(const DrawList& before) const {
  const SDL_Rect screen{0, 0, width_, height_};
  if (before.width_ != width_ || before.height_ != height_ || before.Empty()) return {screen};
  std::vector<SDL_Rect> areas;
  int64_t covered = 0;
  auto add = [&](SDL_Rect r) {
    // Whole blocks of 8 pixels keep neighbouring changes in one rectangle.
    const int x0 = std::max(0, r.x & ~7), y0 = std::max(0, r.y & ~7);
    // Left and top round down and right and bottom round up, then the screen cuts them: x = 13
    // with w = 6 becomes 8 to 24.
    const int x1 = std::min(width_, (r.x + r.w + 7) & ~7);
    const int y1 = std::min(height_, (r.y + r.h + 7) & ~7);
    if (x1 <= x0 || y1 <= y0) return;
    r = {x0, y0, x1 - x0, y1 - y0};
    // Merged with every rectangle it meets, until it meets none.
    for (size_t i = 0; i < areas.size();) {
      const SDL_Rect& a = areas[i];
      // The comparisons include equality, so rectangles that merely share an edge are merged too.
      const bool meets =
          r.x <= a.x + a.w && a.x <= r.x + r.w && r.y <= a.y + a.h && a.y <= r.y + r.h;
      if (!meets) {
        ++i;
        continue;
      }
      // The reference a points into the vector, so both uses of it must come before the erase.
      covered -= Area(a);
      r = Union(r, a);
      areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
      // The grown rectangle may now meet ones already passed, so the search starts over. This
      // keeps the stored areas disjoint and covered an exact pixel count.
      i = 0;
    }
    covered += Area(r);
    areas.push_back(r);
  };

  std::unordered_map<uint64_t, std::vector<uint32_t>> earlier;
  earlier.reserve(before.commands_.size());
  // Filled from the last command to the first, so back() is the smallest index and identical
  // commands pair up in drawing order.
  for (uint32_t i = before.commands_.size(); i-- > 0;)
    earlier[before.commands_[i].key].push_back(i);
  std::vector<bool> kept(before.commands_.size(), false);
  int64_t lastKept = -1;
  for (const Command& c : commands_) {
    auto it = earlier.find(c.key);
    if (it == earlier.end() || it->second.empty()) {
      add(c.bounds);
      continue;
    }
    const uint32_t j = it->second.back();  // the earliest not yet matched
    it->second.pop_back();
    kept[j] = true;
    // Drawn in another order than before: where it overlaps what it passed, pixels differ.
    if (static_cast<int64_t>(j) < lastKept) {
      // If A, B, C are now drawn as C, A, B, then C sets lastKept to 2, and A (0) and B (1) each
      // add their own bounds and those of C.
      add(c.bounds);
      add(before.commands_[static_cast<size_t>(lastKept)].bounds);
    }
    lastKept = std::max<int64_t>(lastKept, j);
  }
  // Commands that found no partner are gone from the new frame, and what they covered must be
  // repainted.
  for (size_t j = 0; j < kept.size(); ++j)
    if (!kept[j]) add(before.commands_[j].bounds);

  // Beyond 16 rectangles or 60% of the screen, one full redraw replaces the pieces; on 1000 x 1000
  // pixels the limit is 600,000.
  if (areas.size() > 16 || covered * 10 > Area(screen) * 6) return {screen};
  return areas;
}

void DrawList::Replay(SDL_Renderer* renderer, const SDL_Rect& area) const {
  for (const Command& c : commands_) {
    SDL_Rect clip;
    if (!Intersect(c.bounds, area, &clip)) continue;
    if (c.clipped && !Intersect(clip, c.clip, &clip)) continue;
    SDL_RenderSetClipRect(renderer, &clip);
    if (c.copy) {
      // Colour, opacity and blend mode are state of the texture itself, so they are set again
      // before each copy. The list holds bare pointers: the textures must still exist when it is
      // replayed.
      SDL_SetTextureColorMod(c.texture, c.mod.r, c.mod.g, c.mod.b);
      SDL_SetTextureAlphaMod(c.texture, c.mod.a);
      SDL_SetTextureBlendMode(c.texture, c.blend);
      SDL_RenderCopyF(renderer, c.texture, c.wholeSource ? nullptr : &c.src, &c.dst);
    } else {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(
          renderer, nullptr, &vertices_[c.firstVertex], static_cast<int>(c.vertexCount),
          c.indexCount ? &indices_[c.firstIndex] : nullptr, static_cast<int>(c.indexCount));
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace engine::sdl
