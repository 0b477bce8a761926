// A perspective camera looking straight down on the board (-y), the top of the screen towards +z.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClip = 0.01f;
  Color background = Color::Rgb(0xdff3ff);
  Color backgroundBottom = Color::Rgb(0xfbe9f5);

  void Awake() override;
  void OnDestroy() override;

  // Projects a world point to screen pixels (y up); z of the result is the depth below the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point on the horizontal plane at height planeY seen at a screen pixel (y up).
  Vec3 ScreenToWorldPoint(Vec2 screen, float planeY = 0) const;
  // Pixels per world unit at a depth below the camera.
  float PixelsPerUnit(float depth) const;
};

}  // namespace engine
