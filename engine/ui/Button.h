// A button: a click when a touch goes down and comes up inside it, while it is interactable.
// It shrinks a little while pressed and dims when not interactable.
#pragma once

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/PointerTarget.h"

namespace engine::ui {

class Button : public PointerTarget {
 public:
  // Runs every handler, in the order added.
  struct ClickEvent {
    void AddListener(std::function<void()> fn) { handlers.push_back(std::move(fn)); }
    void RemoveAllListeners() { handlers.clear(); }
    void Invoke() const;
    std::vector<std::function<void()>> handlers;
  } onClick;

  // Scale while pressed, relative to the scale at the press.
  float pressScale = 0.93f;

  bool IsPressed() const { return pressed_; }
  // Clicks the button as a touch would (nothing when it is not interactable).
  void Click();

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 private:
  bool pressed_ = false;
  Vec3 restScale_{1, 1, 1};
};

}  // namespace engine::ui
