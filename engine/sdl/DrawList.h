// One frame's drawing as a list of commands (triangles, texture copies, each with its clip),
// recorded instead of drawn. Comparing it with the list of the frame before tells which parts of
// the picture changed, and replaying it inside those parts alone redraws them exactly as a whole
// redraw would, in the same order.
#pragma once

#include <SDL2/SDL_render.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

class DrawList {
 public:
  // Starts an empty frame of width × height output pixels.
  void Begin(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return commands_.empty(); }
  size_t Size() const { return commands_.size(); }

  // The clip of the commands that follow; null for none.
  void SetClip(const SDL_Rect* clip);
  // Untextured triangles (three vertices each when indices is null), blended.
  void AddGeometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
  // A texture copy with its colour and opacity; serial names the texture's content (textures
  // are made and let go, and a new one may get the address of an old one).
  void AddCopy(SDL_Texture* texture, uint64_t serial, const SDL_Rect* src, const SDL_FRect& dst,
               SDL_Color mod, SDL_BlendMode blend);

  // Areas whose pixels differ between the frame before and this one, a few rectangles that
  // together cover every command added, removed, changed or reordered. The whole picture when
  // the size changed or most of it changed.
  std::vector<SDL_Rect> ChangedAreas(const DrawList& before) const;

  // Draws every command that touches the area, clipped to it.
  void Replay(SDL_Renderer* renderer, const SDL_Rect& area) const;

  // The smallest rectangle holding every vertex (count > 0).
  static SDL_FRect Extent(const SDL_Vertex* vertices, int count);

  // FNV-1a over raw bytes: what draws differently hashes differently.
  class Hasher {
   public:
    void Bytes(const void* data, size_t n);
    template <class T>
    void Value(const T& v) {
      Bytes(&v, sizeof v);
    }
    uint64_t Get() const { return h_; }

   private:
    uint64_t h_ = 0xcbf29ce484222325ull;
  };

 private:
  struct Command {
    bool copy = false;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    bool wholeSource = true;
    SDL_FRect dst{};
    SDL_Color mod{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    bool clipped = false;
    SDL_Rect clip{};
    SDL_Rect bounds{};  // output pixels it may touch
    uint64_t key = 0;   // everything that decides its pixels
  };

  void Add(Command c, uint64_t key);

  int width_ = 0, height_ = 0;
  bool clipped_ = false;
  SDL_Rect clip_{};
  std::vector<Command> commands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine::sdl
