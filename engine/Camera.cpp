/*
 * Converts between world points and screen pixels and claims the App's main camera slot when it is
 * free. Both projections share the scale from PixelsPerUnit and place the camera's x and z at the
 * screen centre, which makes them inverses for planes deeper than nearClip.
 */
#include "engine/Camera.h"

#include <cmath>
#include <numbers>

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

void Camera::Awake() {
  if (!GetApp().MainCamera()) GetApp().SetMainCamera(this);
}

void Camera::OnDestroy() {
  if (GetApp().MainCamera() == this) GetApp().SetMainCamera(nullptr);
}

namespace {
float FocalPixels(float fovDegrees, int screenHeight) {
  // Dividing by 360 halves the angle and converts it to radians. At 60 degrees and 1920 pixels,
  // 960 / tan(30°) gives about 1663 pixels.
  float half = fovDegrees * std::numbers::pi_v<float> / 360.f;
  float t = std::tan(half);
  return t > 0 ? (static_cast<float>(screenHeight) * 0.5f) / t : 0.f;
}
}  // namespace

float Camera::PixelsPerUnit(float depth) const {
  if (depth <= nearClip) depth = nearClip;
  return FocalPixels(fieldOfView, GetApp().ScreenHeight()) / depth;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const App& app = GetApp();
  Vec3 eye = GetObject().WorldPosition();
  float depth = eye.y - world.y;
  float k = PixelsPerUnit(depth);
  return {app.ScreenWidth() * 0.5f + (world.x - eye.x) * k,
          app.ScreenHeight() * 0.5f + (world.z - eye.z) * k, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen, float planeY) const {
  const App& app = GetApp();
  Vec3 eye = GetObject().WorldPosition();
  float k = PixelsPerUnit(eye.y - planeY);
  // A zero scale can't be divided by, so the point directly below the camera is returned.
  if (k == 0) return {eye.x, planeY, eye.z};
  return {eye.x + (screen.x - app.ScreenWidth() * 0.5f) / k, planeY,
          eye.z + (screen.y - app.ScreenHeight() * 0.5f) / k};
}

}  // namespace engine
