// Base of the interface elements that take touches (buttons, toggles, sliders, input fields,
// scroll views): the canvas calls these hooks with positions in canvas units.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

struct PointerEvent {
  Vec2 position;       // canvas units
  Vec2 delta;          // since the last event of this touch
  Vec2 pressPosition;  // where the touch went down
};

struct UiContext;

class PointerTarget : public Component {
 public:
  ~PointerTarget() override;
  // Subclasses that override Awake call this one first.
  void Awake() override;

  bool interactable = true;
  // Whether touches reach the element now (interactable, enabled and active).
  virtual bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  // Whether the element takes drags itself (a slider, a scroll view); a press on any other
  // element that turns into a drag goes to the nearest such element above it.
  virtual bool HandlesDrag() const { return false; }

  virtual void OnPointerDown(const PointerEvent&) {}
  // The touch is lifted (or taken over by a drag, or cancelled).
  virtual void OnPointerUp(const PointerEvent&) {}
  // Pressed and released inside the element.
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}

 private:
  UiContext* owner_ = nullptr;  // the interface state of the App this element lives in
};

}  // namespace engine::ui
