// The interface canvas of the App: scales the reference resolution to the screen (matching its
// width, its height or a mix, like a mobile canvas scaler), finds the topmost element under a
// touch and turns the single touch into presses, clicks and drags of the elements.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Graphic;
class PointerTarget;
struct UiContext;

struct RaycastHit {
  Graphic* graphic = nullptr;
  // False when a group above the element turned interaction off.
  bool interactable = true;
};

class Canvas : public Component {
 public:
  static constexpr Vec2 kDefaultReference{1440, 2560};

  Vec2 referenceResolution = kDefaultReference;
  // 0 scales by the width, 1 by the height, in between a logarithmic mix.
  float matchWidthOrHeight = 0;
  // Touch movement, in screen pixels, after which a press becomes a drag.
  float dragThresholdPixels = 8;

  ~Canvas() override;
  void Awake() override;
  void Update() override;

  // Pixels per canvas unit for the App's screen (or for a given output size).
  float ScaleFactor() const;
  float ScaleFactorFor(float width, float height) const;
  // The canvas size in canvas units (the screen divided by the scale factor).
  Vec2 Size() const;
  Vec2 ScreenToCanvas(Vec2 pixels) const;
  Vec2 CanvasToScreen(Vec2 units) const;

  // The topmost element under a canvas point that takes pointer input (a graphic with
  // raycastTarget in an active part of the tree, not clipped away, not in a group that
  // blocks raycasts). An empty hit when there is none.
  RaycastHit Raycast(Vec2 canvasPoint) const;
  // The handler a touch at that point goes to: the nearest handler at or above the topmost
  // element, or null when the element takes no input or its handler is not interactable.
  PointerTarget* TargetAt(Vec2 canvasPoint) const;

 private:
  void HandlePointer();
  void HandleText();
  UiContext& Ui() const;

  UiContext* owner_ = nullptr;
  bool tracking_ = false;
  int finger_ = -1;
  Vec2 pressPosition_;
  Vec2 lastPosition_;
};

}  // namespace engine::ui
