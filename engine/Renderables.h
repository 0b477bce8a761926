// What the renderer draws in the 3-D scene: meshes with a material, and trails.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Material {
  std::string name;
  Color color;
};
using MaterialPtr = std::shared_ptr<Material>;

enum class Shape { Box, Sphere };

// Draws its object as a shape of the object's world scale, centred on its world position.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(Shape shape, MaterialPtr material) : shape(shape), material(std::move(material)) {}
  Shape shape = Shape::Box;
  MaterialPtr material;
};

// Leaves a fading trail behind its moving object while emitting.
class TrailRenderer : public Component {
 public:
  bool emitting = true;
  float time = 0.3f;  // seconds a point of the trail lasts
  float width = 0.06f;
  Color color = Color::Rgb(0xffffff, 0.6f);

  struct Point {
    Vec3 position;
    double born;
  };
  const std::deque<Point>& Points() const { return points_; }
  void Clear() { points_.clear(); }

  void Update() override;

 private:
  std::deque<Point> points_;
};

// A screen-space text: position in reference units of the canvas (origin bottom left).
class Text : public Component {
 public:
  std::string text;
  float fontSize = 44;
  Color color = Color::Rgb(0x333333);
  Vec2 position;
  bool centred = true;
  bool bold = false;
};

}  // namespace engine
