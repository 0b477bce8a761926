/*
 * Scrolls by writing the content's anchoredPosition.y, where 0 shows the top and ScrollRange() the
 * bottom. Drags and the glide in Update both go through SetOffset, which clamps and notifies. The
 * velocity measured while dragging drives the glide after release.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float ScrollRect::ScrollRange() const {
  if (!content) return 0;
  const RectTransform* vp = viewport ? viewport : GetObject().GetComponent<RectTransform>();
  const float viewH = vp ? vp->GetRect().h : 0;
  return std::max(0.f, content->GetRect().h - viewH);
}

float ScrollRect::Offset() const {
  return content ? content->anchoredPosition.y : 0;
}

void ScrollRect::SetOffset(float y) {
  if (!content) return;
  const float clamped = std::clamp(y, 0.f, ScrollRange());
  if (clamped == content->anchoredPosition.y) return;
  content->anchoredPosition.y = clamped;
  const float t = VerticalNormalizedPosition();
  // Handlers run from a copy, so one may add or remove handlers without breaking the loop.
  auto copy = onValueChanged;
  for (auto& h : copy)
    if (h) h(t);
}

float ScrollRect::VerticalNormalizedPosition() const {
  const float range = ScrollRange();
  if (range <= 0) return 1;
  // With a range of 200, an offset of 50 gives 0.75.
  return 1 - Offset() / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  // A glide still running would carry the content away from the position set here.
  velocity_ = 0;
  SetOffset((1 - std::clamp(t, 0.f, 1.f)) * ScrollRange());
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  dragging_ = true;
  velocity_ = 0;
  // The movement that made the press a drag moves the content too.
  if (vertical && content) SetOffset(Offset() + e.delta.y);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  if (!vertical || !content) return;
  // Finger up moves the content up; the content's own units follow the canvas's.
  SetOffset(Offset() + e.delta.y);
  const float dt = GetApp().DeltaTime();
  // Averaging evens out jumpy frames: from rest, two frames at 600 units per second give 300, then
  // 450.
  if (dt > 0) velocity_ = Lerp(velocity_, e.delta.y / dt, 0.5f);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
  if (!inertia) velocity_ = 0;
}

void ScrollRect::Update() {
  if (dragging_ || velocity_ == 0) return;
  const float dt = GetApp().DeltaTime();
  // The power of dt makes the slowdown independent of the frame rate.
  velocity_ *= std::pow(decelerationRate, dt);
  if (std::abs(velocity_) < 1) velocity_ = 0;
  const float before = Offset();
  SetOffset(before + velocity_ * dt);
  // No movement, as when the clamp holds the content at an end, ends the glide.
  if (Offset() == before) velocity_ = 0;
}

}  // namespace engine::ui
