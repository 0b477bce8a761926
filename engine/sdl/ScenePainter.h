// Turns the 3-D scene seen by the main camera into coloured triangles, back to front: soft
// shadows, boxes as raised blocks (lighter top, darker sides in perspective), glossy balls and
// fading trails. Knows nothing of windows: the renderer hands the triangles to SDL.
#pragma once

#include <SDL2/SDL_render.h>

#include <vector>

#include "engine/Math.h"

namespace engine {
class App;
class Camera;
class MeshRenderer;
class Object;
class TrailRenderer;
}  // namespace engine

namespace engine::sdl {

class ScenePainter {
 public:
  // Height of the ground that shadows fall on (the top of the floor tiles).
  float shadowPlaneY = 0.01f;
  bool shadows = true;

  // Builds the triangles of every active mesh and trail for a target of width × height pixels.
  // The projection is the camera's own (vertical field of view, looking down, screen-up = +z).
  void Build(const App& app, const Camera& camera, int width, int height);
  const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
  // The triangles of each drawn thing (a block, its shadow, the ball, a trail), in drawing
  // order, as ranges of Vertices(); what changes between frames is told apart by these.
  struct Piece {
    size_t first = 0;
    size_t count = 0;
  };
  const std::vector<Piece>& Pieces() const { return pieces_; }

 private:
  struct Projected {
    float x, y;  // pixels, y down
    float depth;
  };
  struct Item {
    float key;       // height that decides the drawing order (lower first)
    float distance;  // from the camera axis; farther first at equal key
    int order;       // scene order, for a stable result
    const Object* object;
    const MeshRenderer* mesh;
    const TrailRenderer* trail;
    bool shadow;
  };

  bool Project(Vec3 world, Projected& out) const;
  float PixelsAt(float depth) const { return focal_ / depth; }

  void Collect(const Object& obj, int& order);
  void AddItem(const Item& item);
  void AddBox(Vec3 centre, Vec3 half, Color color);
  void AddSphere(Vec3 centre, float radius, Color color);
  void AddTrail(const TrailRenderer& trail, Vec3 head);
  void AddBoxShadow(Vec3 centre, Vec3 half);
  void AddSphereShadow(Vec3 centre, float radius);

  void Triangle(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c, SDL_Color ca,
                SDL_Color cb, SDL_Color cc);
  void Quad(const Projected (&p)[4], SDL_Color c0, SDL_Color c1, SDL_Color c2, SDL_Color c3);
  void Disc(SDL_FPoint centre, float rx, float ry, SDL_Color inner, SDL_Color outer, int segments);

  Vec3 eye_;
  float focal_ = 1;
  float nearClip_ = 0.01f;
  int width_ = 0, height_ = 0;
  double now_ = 0;
  std::vector<Item> items_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<Piece> pieces_;
};

}  // namespace engine::sdl
