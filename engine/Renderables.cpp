/*
 * Ages the trail: points are appended in time order, so expired ones leave from the front, even
 * while nothing is emitted.
 */
#include "engine/Renderables.h"

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

void TrailRenderer::Update() {
  double now = GetApp().TimeExact();
  while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
  if (!emitting) return;
  Vec3 p = GetObject().WorldPosition();
  if (points_.empty() || Vec3::Distance(points_.back().position, p) > 0.002f)
    points_.push_back({p, now});
}

}  // namespace engine
