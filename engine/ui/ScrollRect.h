// A vertical scroll view: dragging moves the content inside the viewport (which clips it), with
// a little glide after a flick; the position is also read and set as a fraction (1 = top).
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/PointerTarget.h"

namespace engine::ui {

class RectTransform;

class ScrollRect : public PointerTarget {
 public:
  // The moving content (anchored at the viewport's top) and the clipping viewport (the
  // scroll view itself when null).
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;
  bool vertical = true;
  bool inertia = true;
  // Fraction of the glide speed kept after one second.
  float decelerationRate = 0.135f;
  std::vector<std::function<void(float)>> onValueChanged;

  // 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's bottom.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float t);
  // How far the content can move (content height − viewport height, at least 0).
  float ScrollRange() const;
  float Velocity() const { return velocity_; }
  void StopMovement() { velocity_ = 0; }

  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent&) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent&) override;
  void Update() override;

 private:
  void SetOffset(float y);
  float Offset() const;
  bool dragging_ = false;
  float velocity_ = 0;
};

}  // namespace engine::ui
