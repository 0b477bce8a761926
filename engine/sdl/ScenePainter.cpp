/*
 * Turns the objects under an App's root into flat coloured triangles in output pixels, as seen by
 * an eye looking straight down the y axis, with world x to the right and z up the screen. Build
 * sets the view values that the projection and shapes read, so it has to come first. It collects
 * the visible items, sorts them from low to high and appends each one's triangles to one shared
 * array. That order alone puts higher things over lower ones, and pieces_ records the run of
 * vertices each item produced.
 */
#include "engine/sdl/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Renderables.h"

namespace engine::sdl {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

SDL_Color ToSdl(Color c, float alpha = 1.f) {
  auto byte = [](float v) {
    // Clamping comes before the conversion so that overbright colours do not wrap around; 0.5
    // becomes 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// The result keeps the opacity of a; that of b is ignored.
Color Mix(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), a.a};
}
Color Lighter(Color c, float t) {
  return Mix(c, Color{1, 1, 1, c.a}, t);
}
Color Darker(Color c, float f) {
  return c.Scaled(f);
}

constexpr Color kShadow{0.16f, 0.19f, 0.32f, 1.f};
}  // namespace

bool ScenePainter::Project(Vec3 world, Projected& out) const {
  float depth = eye_.y - world.y;
  if (depth <= nearClip_) return false;
  // Pixels per world unit at this depth: with a focal length of 800, a point 8 below the eye gets
  // 100. The depth test above keeps this division away from zero.
  float k = focal_ / depth;
  out.x = static_cast<float>(width_) * 0.5f + (world.x - eye_.x) * k;
  // Screen y grows downwards while z grows up the screen, hence the minus.
  out.y = static_cast<float>(height_) * 0.5f - (world.z - eye_.z) * k;
  out.depth = depth;
  return true;
}

void ScenePainter::Build(const App& app, const Camera& camera, int width, int height) {
  vertices_.clear();
  pieces_.clear();
  items_.clear();
  width_ = width;
  height_ = height;
  eye_ = camera.GetObject().WorldPosition();
  // Kept above zero so that every depth Project accepts is positive.
  nearClip_ = std::max(camera.nearClip, 1e-4f);
  // The field of view is the full vertical angle in degrees, so dividing by 360 gives half of it
  // in radians. At 60 degrees and a height of 1080, the focal length is about 935 pixels.
  float tanHalf = std::tan(camera.fieldOfView * kPi / 360.f);
  // Written as a negated test so that NaN stops here too; the lists are already empty, so nothing
  // is drawn.
  if (!(tanHalf > 0)) return;
  focal_ = static_cast<float>(height) * 0.5f / tanHalf;
  now_ = app.TimeExact();

  int order = 0;
  Collect(const_cast<App&>(app).Root(), order);
  // Lower items come first, and at equal height those farther from the eye sideways. The
  // collection order settles the remaining ties, which std::sort would otherwise leave in no fixed
  // order.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });

  for (const Item& item : items_) {
    const size_t first = vertices_.size();
    AddItem(item);
    if (vertices_.size() > first) pieces_.push_back({first, vertices_.size() - first});
  }
}

// Relies on Collect: an item has either a trail or a mesh with a material, so neither pointer is
// tested again.
void ScenePainter::AddItem(const Item& item) {
  Vec3 centre = item.object->WorldPosition();
  if (item.trail) {
    AddTrail(*item.trail, centre);
    return;
  }
  Vec3 half = item.object->WorldScale() * 0.5f;
  // A mirrored object has negative scale, but the shapes need positive half sizes.
  half = {std::abs(half.x), std::abs(half.y), std::abs(half.z)};
  if (item.mesh->shape == Shape::Box) {
    if (item.shadow)
      AddBoxShadow(centre, half);
    else
      AddBox(centre, half, item.mesh->material->color);
  } else {
    // The largest half size becomes the radius, so an unevenly scaled sphere stays round. Collect
    // uses the same rule for its height.
    float radius = std::max({half.x, half.y, half.z});
    if (item.shadow)
      AddSphereShadow(centre, radius);
    else
      AddSphere(centre, radius, item.mesh->material->color);
  }
}

void ScenePainter::Collect(const Object& obj, int& order) {
  // Returning before the children are visited hides the whole subtree.
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  Vec3 p = obj.WorldPosition();
  // Measured in the ground plane only, since height is already the main sort key.
  float distance = std::hypot(p.x - eye_.x, p.z - eye_.z);
  for (const auto& c : obj.Components()) {
    if (!c->enabled) continue;
    if (auto* mesh = dynamic_cast<const MeshRenderer*>(c.get()); mesh && mesh->material) {
      Vec3 s = obj.WorldScale();
      float halfHeight = std::abs(s.y) * 0.5f;
      if (mesh->shape == Shape::Sphere)
        halfHeight = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}) * 0.5f;
      float top = p.y + halfHeight, bottom = p.y - halfHeight;
      // Items sort by their top: a box 1 high centred at y = 0.5 gets key 1. The shadow's key lies
      // 0.0001 above the ground plane, so it is painted over a floor whose top is at that plane
      // but under anything that rises higher.
      items_.push_back({top, distance, order++, &obj, mesh, nullptr, false});
      // Anything standing on (or floating above) the ground casts a soft shadow on it.
      if (shadows && halfHeight * 2 > 0.02f && bottom >= shadowPlaneY - 0.02f)
        items_.push_back({shadowPlaneY + 1e-4f, distance, order++, &obj, mesh, nullptr, true});
    } else if (auto* trail = dynamic_cast<const TrailRenderer*>(c.get())) {
      if (!trail->Points().empty())
        items_.push_back({p.y, distance, order++, &obj, nullptr, trail, false});
    }
  }
  obj.ForEachChild([&](const Object& child) { Collect(child, order); });
}

void ScenePainter::Triangle(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c,
                            SDL_Color ca, SDL_Color cb, SDL_Color cc) {
  vertices_.push_back({a, ca, {0, 0}});
  vertices_.push_back({b, cb, {0, 0}});
  vertices_.push_back({c, cc, {0, 0}});
}

// The corners must go round the outline in order, because the quad is split along the diagonal
// from corner 0 to corner 2.
void ScenePainter::Quad(const Projected (&p)[4], SDL_Color c0, SDL_Color c1, SDL_Color c2,
                        SDL_Color c3) {
  SDL_FPoint q[4];
  for (int i = 0; i < 4; ++i) q[i] = {p[i].x, p[i].y};
  Triangle(q[0], q[1], q[2], c0, c1, c2);
  Triangle(q[0], q[2], q[3], c0, c2, c3);
}

// Builds a fan around the centre, with colour blending from inner to outer. The last slice ends at
// a full turn and so closes the ring.
void ScenePainter::Disc(SDL_FPoint centre, float rx, float ry, SDL_Color inner, SDL_Color outer,
                        int segments) {
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    SDL_FPoint p0{centre.x + std::cos(a0) * rx, centre.y + std::sin(a0) * ry};
    SDL_FPoint p1{centre.x + std::cos(a1) * rx, centre.y + std::sin(a1) * ry};
    Triangle(centre, p0, p1, inner, outer, outer);
  }
}

void ScenePainter::AddBox(Vec3 c, Vec3 h, Color color) {
  float x0 = c.x - h.x, x1 = c.x + h.x, z0 = c.z - h.z, z1 = c.z + h.z;
  float bottom = c.y - h.y, top = c.y + h.y;
  // The top is the part nearest the eye; once it clears the near distance, all lower corners do as
  // well.
  if (eye_.y - top <= nearClip_) return;

  // Takes the bottom pair of corners first, then the top pair going back round, so that the darker
  // shade lands on the bottom edge.
  auto face = [&](Vec3 a, Vec3 b, Vec3 cc, Vec3 d, Color lit) {
    Projected p[4];
    if (!Project(a, p[0]) || !Project(b, p[1]) || !Project(cc, p[2]) || !Project(d, p[3])) return;
    // Bottom edge (a, b) a touch darker: the block sits in its own soft contact shade.
    SDL_Color low = ToSdl(Darker(lit, 0.86f)), high = ToSdl(lit);
    Quad(p, low, low, high, high);
  };
  // Side faces that look towards the camera; light falls from the top of the screen (+z).
  if (eye_.z > z1)
    face({x0, bottom, z1}, {x1, bottom, z1}, {x1, top, z1}, {x0, top, z1}, Darker(color, 0.88f));
  // At most one z side and one x side can face the eye. A box from z = 2 to 3 with the eye at z =
  // 0 shows its z0 side; with the eye directly above, only the top is drawn.
  if (eye_.z < z0)
    face({x0, bottom, z0}, {x1, bottom, z0}, {x1, top, z0}, {x0, top, z0}, Darker(color, 0.6f));
  if (eye_.x < x0)
    face({x0, bottom, z0}, {x0, bottom, z1}, {x0, top, z1}, {x0, top, z0}, Darker(color, 0.76f));
  if (eye_.x > x1)
    face({x1, bottom, z0}, {x1, bottom, z1}, {x1, top, z1}, {x1, top, z0}, Darker(color, 0.7f));

  // The top: lighter than the material, brightest along its far (upper) edge, with a thin rim.
  Projected t[4];
  if (!Project({x0, top, z1}, t[0]) || !Project({x1, top, z1}, t[1]) ||
      !Project({x1, top, z0}, t[2]) || !Project({x0, top, z0}, t[3]))
    return;
  Color topColor = Lighter(color, 0.3f);
  SDL_Color far = ToSdl(Lighter(topColor, 0.08f)), nearSide = ToSdl(Darker(topColor, 0.98f));
  Quad(t, far, far, nearSide, nearSide);
  // A bevel: a bright lip along the far edge, a shaded one along the near edge.
  float px = PixelsAt(eye_.y - top);
  // The lip is 12% of the shorter half side, at most 4 pixels. A half side of 0.5 gives 6, cut to
  // 4, at 100 pixels per unit, but 0.6 at 10 pixels per unit, which is too thin to draw.
  float rim = std::clamp(std::min(h.x, h.z) * 0.12f * px, 0.f, 4.f);
  if (rim >= 0.75f) {
    // Adding to y moves down the screen, from the far edge into the face. The depth can be 0
    // because Quad reads only x and y.
    Projected lip[4] = {t[0], t[1], {t[1].x, t[1].y + rim, 0}, {t[0].x, t[0].y + rim, 0}};
    SDL_Color shine = ToSdl(Lighter(topColor, 0.5f)), fade = ToSdl(Lighter(topColor, 0.08f));
    Quad(lip, shine, shine, fade, fade);
    Projected shade[4] = {{t[3].x, t[3].y - rim, 0}, {t[2].x, t[2].y - rim, 0}, t[2], t[3]};
    SDL_Color soft = ToSdl(Darker(topColor, 0.98f)), edge = ToSdl(Darker(topColor, 0.88f));
    Quad(shade, soft, soft, edge, edge);
  }
}

void ScenePainter::AddSphere(Vec3 c, float radius, Color color) {
  Projected s;
  // The point nearest the eye must clear the near distance, not just the centre.
  if (!Project(c, s) || s.depth <= radius + nearClip_) return;
  float r = radius * PixelsAt(s.depth);
  if (r < 0.5f) return;
  // Larger spheres get more slices: a radius of 51 pixels gives 45, within limits of 16 and 72.
  int segments = std::clamp(static_cast<int>(r * 0.9f), 16, 72);
  SDL_FPoint centre{s.x, s.y};
  // Light from the upper left: the brightest spot sits off centre, the rim turns darker.
  SDL_FPoint lit{s.x - r * 0.32f, s.y - r * 0.36f};
  SDL_Color bright = ToSdl(Lighter(color, 0.42f)), base = ToSdl(color),
            rimColor = ToSdl(Darker(color, 0.68f)), clear = ToSdl(Darker(color, 0.68f), 0.f);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    SDL_FPoint e0{centre.x + std::cos(a0) * r, centre.y + std::sin(a0) * r};
    SDL_FPoint e1{centre.x + std::cos(a1) * r, centre.y + std::sin(a1) * r};
    auto at = [&](SDL_FPoint e, float t) {
      return SDL_FPoint{lit.x + (e.x - lit.x) * t, lit.y + (e.y - lit.y) * t};
    };
    // Each slice is split 55% of the way from the bright spot to the edge: an inner triangle fades
    // from bright to the base colour, and two outer ones fade from base to rim.
    SDL_FPoint m0 = at(e0, 0.55f), m1 = at(e1, 0.55f);
    Triangle(lit, m0, m1, bright, base, base);
    Triangle(m0, e0, e1, base, rimColor, rimColor);
    Triangle(m0, e1, m1, base, rimColor, base);
    // A one-pixel feather outside the edge keeps the silhouette smooth.
    SDL_FPoint f0{centre.x + std::cos(a0) * (r + 1.2f), centre.y + std::sin(a0) * (r + 1.2f)};
    SDL_FPoint f1{centre.x + std::cos(a1) * (r + 1.2f), centre.y + std::sin(a1) * (r + 1.2f)};
    // The transparent colour has the same red, green and blue as the rim, so only the opacity
    // fades across the feather.
    Triangle(e0, f0, f1, rimColor, clear, clear);
    Triangle(e0, f1, e1, rimColor, clear, rimColor);
  }
  // A bounce of light along the lower right rim, and the glossy highlight.
  Disc({s.x + r * 0.28f, s.y + r * 0.34f}, r * 0.42f, r * 0.3f, ToSdl(Lighter(color, 0.2f), 0.35f),
       ToSdl(Lighter(color, 0.2f), 0.f), segments / 2);
  Disc({s.x - r * 0.36f, s.y - r * 0.4f}, r * 0.26f, r * 0.2f, ToSdl(Color{1, 1, 1, 1}, 0.92f),
       ToSdl(Color{1, 1, 1, 1}, 0.f), segments / 2);
  // Painted over the wider highlight, this small core still has 0.6 opacity at its edge, so it
  // reads as a distinct glint.
  Disc({s.x - r * 0.38f, s.y - r * 0.42f}, r * 0.1f, r * 0.08f, ToSdl(Color{1, 1, 1, 1}, 1.f),
       ToSdl(Color{1, 1, 1, 1}, 0.6f), 16);
}

void ScenePainter::AddBoxShadow(Vec3 c, Vec3 h) {
  // The gap between underside and ground. Collect admits boxes sunk up to 0.02 into the plane, and
  // those count as standing on it.
  float lift = std::max(0.f, (c.y - h.y) - shadowPlaneY);
  float y = shadowPlaneY;
  float x0 = c.x - h.x, x1 = c.x + h.x, z0 = c.z - h.z, z1 = c.z + h.z;
  if (lift < 0.01f) {
    // A block standing on the ground: the light from the top of the screen lays a short shade
    // below it, dark at the block and fading out. Neighbours' shades join without seams.
    float length = h.y * 0.9f + 0.01f;
    // The shade's length follows the block's height: a block 1 high casts 0.46 towards negative z,
    // which is down the screen.
    Projected p[4];
    if (!Project({x0, y, z0}, p[0]) || !Project({x1, y, z0}, p[1]) ||
        !Project({x1, y, z0 - length}, p[2]) || !Project({x0, y, z0 - length}, p[3]))
      return;
    SDL_Color dark = ToSdl(kShadow, 0.2f), clear = ToSdl(kShadow, 0.f);
    Quad(p, dark, dark, clear, clear);
    return;
  }
  // Something floating: a soft blot that grows paler and wider the higher it is.
  float alpha = 0.22f * std::clamp(1.f - lift * 2.5f, 0.3f, 1.f);
  // At lift 0.2 with half sizes of 0.5, alpha is 0.11, spread 0.29 and offset 0.08. From a lift of
  // 0.28 upwards, alpha stays at 0.066.
  float spread = std::min(h.x, h.z) * 0.5f + lift * 0.2f;
  float offset = lift * 0.35f + 0.01f;
  z0 -= offset;
  z1 -= offset;
  // The dark core shrinks by half the spread and the outer edge grows by the other half. The clamp
  // lets the core collapse to a line instead of turning inside out.
  float ix = std::max(0.f, h.x - spread * 0.5f), iz = std::max(0.f, h.z - spread * 0.5f);
  float cx = c.x, cz = (z0 + z1) * 0.5f;
  Projected in[4], out[4];
  if (!Project({cx - ix, y, cz + iz}, in[0]) || !Project({cx + ix, y, cz + iz}, in[1]) ||
      !Project({cx + ix, y, cz - iz}, in[2]) || !Project({cx - ix, y, cz - iz}, in[3]) ||
      !Project({x0 - spread * 0.5f, y, z1 + spread * 0.5f}, out[0]) ||
      !Project({x1 + spread * 0.5f, y, z1 + spread * 0.5f}, out[1]) ||
      !Project({x1 + spread * 0.5f, y, z0 - spread * 0.5f}, out[2]) ||
      !Project({x0 - spread * 0.5f, y, z0 - spread * 0.5f}, out[3]))
    return;
  SDL_Color dark = ToSdl(kShadow, alpha), clear = ToSdl(kShadow, 0.f);
  Quad(in, dark, dark, dark, dark);
  // Four strips join the core to the outer edge, fading to clear. Both rings list their corners in
  // the same order, so equal indices face each other, and j wraps from 3 to 0.
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    Projected strip[4] = {in[i], out[i], out[j], in[j]};
    Quad(strip, dark, clear, clear, dark);
  }
}

void ScenePainter::AddSphereShadow(Vec3 c, float radius) {
  float lift = std::max(0.f, (c.y - radius) - shadowPlaneY);
  Projected s;
  // The blot moves down the screen as the sphere rises. A sphere of radius 0.5 resting on the
  // ground shifts it by 0.05 in x and -0.175 in z.
  Vec3 at{c.x + radius * 0.1f, shadowPlaneY, c.z - radius * 0.35f - lift * 0.3f};
  if (!Project(at, s)) return;
  float px = PixelsAt(s.depth);
  float rx = (radius * 1.1f + lift * 0.2f) * px, ry = rx * 0.9f;
  // Fades from 0.3 on the ground to 0.075 at a lift of 0.3, and no further.
  float alpha = 0.3f * std::clamp(1.f - lift * 2.5f, 0.25f, 1.f);
  Disc({s.x, s.y}, rx, ry, ToSdl(kShadow, alpha), ToSdl(kShadow, 0.f), 40);
}

void ScenePainter::AddTrail(const TrailRenderer& trail, Vec3 head) {
  struct P {
    float x, y, halfWidth, alpha;
  };
  std::vector<P> pts;
  // A minimum life keeps the age division below from dividing by zero.
  float life = std::max(trail.time, 1e-3f);
  auto add = [&](Vec3 w, double born) {
    Projected p;
    if (!Project(w, p)) return;
    // The share of life left: with a time of 2, a point 0.5 old has t = 0.75, giving 0.8125 of the
    // full width. The subtraction is done in double, so a long-running clock does not lose short
    // ages.
    float t = std::clamp(1.f - static_cast<float>(now_ - born) / life, 0.f, 1.f);
    if (t <= 0) return;
    pts.push_back({p.x, p.y, trail.width * 0.5f * PixelsAt(p.depth) * (0.25f + 0.75f * t), t});
  };
  for (const auto& point : trail.Points()) add(point.position, point.born);
  // Added last, with age zero, so that the ribbon reaches the object and pts.back() is its head.
  if (trail.emitting) add(head, now_);
  if (pts.size() < 2) return;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const P& a = pts[i];
    const P& b = pts[i + 1];
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::hypot(dx, dy);
    // Points that fall on the same pixel position give no direction, and dividing by their length
    // would spoil the normal.
    if (len < 1e-3f) continue;
    float nx = -dy / len, ny = dx / len;
    SDL_FPoint a0{a.x + nx * a.halfWidth, a.y + ny * a.halfWidth};
    SDL_FPoint a1{a.x - nx * a.halfWidth, a.y - ny * a.halfWidth};
    SDL_FPoint b0{b.x + nx * b.halfWidth, b.y + ny * b.halfWidth};
    SDL_FPoint b1{b.x - nx * b.halfWidth, b.y - ny * b.halfWidth};
    // Squaring makes opacity fall faster than width: at t = 0.5 the trail has a quarter of its
    // opacity but 0.625 of its width.
    SDL_Color ca = ToSdl(trail.color, a.alpha * a.alpha),
              cb = ToSdl(trail.color, b.alpha * b.alpha);
    Triangle(a0, b0, b1, ca, cb, cb);
    Triangle(a0, b1, a1, ca, cb, ca);
  }
  // A round end at the head hides the joint with the moving object.
  const P& last = pts.back();
  Disc({last.x, last.y}, last.halfWidth, last.halfWidth, ToSdl(trail.color, last.alpha),
       ToSdl(trail.color, last.alpha), 20);
}

}  // namespace engine::sdl
