// A horizontal slider with a value from minValue to maxValue: the fill grows from the left and
// the handle moves along its parent's width; pressing or dragging sets the value.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/PointerTarget.h"

namespace engine::ui {

class RectTransform;

class Slider : public PointerTarget {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  // The fill (its right anchor follows the value) and the handle (both its anchors follow).
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;
  std::vector<std::function<void(float)>> onValueChanged;

  float Value() const { return value_; }
  // Sets the value (clamped); handlers hear of a change when notify is set.
  void SetValue(float v, bool notify = true);
  float NormalizedValue() const;
  void SetNormalizedValue(float t, bool notify = true);

  bool HandlesDrag() const override { return true; }
  void Start() override { UpdateVisuals(); }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override { OnDrag(e); }

  void UpdateVisuals();

 private:
  // The value for a canvas point along the handle's track (or the slider's own width).
  void SetFromPointer(Vec2 canvasPoint);
  float value_ = 0;
  float grabOffset_ = 0;
};

}  // namespace engine::ui
