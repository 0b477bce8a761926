/*
 * Keeps a value within its limits and shows it as a fraction from 0 to 1 in the anchors of the
 * fill and the handle. A press first notes where the handle was grabbed; presses and drags then
 * turn the pointer's x into a fraction of the track and end in SetValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t, bool notify) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f), notify);
}

void Slider::SetValue(float v, bool notify) {
  // The limits are put in order because clamp requires it, so minValue may be the larger one.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  value_ = v;
  // Runs even for an unchanged value, so that altered limits show too.
  UpdateVisuals();
  if (changed && notify) {
    auto copy = onValueChanged;
    for (auto& h : copy)
      if (h) h(value_);
  }
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  if (fillRect) {
    fillRect->anchorMin.x = 0;
    fillRect->anchorMax.x = t;
  }
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::SetFromPointer(Vec2 p) {
  Rect track;
  if (handleRect && handleRect->GetObject().Parent())
    track = PlacementOf(*handleRect->GetObject().Parent()).World();
  else
    track = PlacementOf(GetObject()).World();
  if (track.w <= 0) return;
  // With a track at x 100 and 200 wide, a pointer at 150 and no grab offset give 0.25.
  SetNormalizedValue((p.x - grabOffset_ - track.x) / track.w);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  if (!IsInteractable()) return;
  // Grabbing the handle keeps it under the finger; elsewhere the handle jumps to the finger.
  grabOffset_ = 0;
  if (handleRect) {
    // A press at 305 on a handle centred at 300 stores 5, which SetFromPointer subtracts, so the
    // handle does not jump.
    Rect h = handleRect->WorldRect();
    if (h.Contains(e.position)) grabOffset_ = e.position.x - h.Center().x;
  }
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace engine::ui
