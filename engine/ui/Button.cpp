#include "engine/ui/Button.h"

#include "engine/Object.h"

namespace engine::ui {

void Button::ClickEvent::Invoke() const {
  // A handler may add or clear handlers; run the ones present at the click.
  auto copy = handlers;
  for (auto& h : copy)
    if (h) h();
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
  if (pressed_) return;
  pressed_ = true;
  restScale_ = GetObject().localScale;
  GetObject().localScale = restScale_ * pressScale;
}

void Button::OnPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  GetObject().localScale = restScale_;
}

void Button::OnPointerClick(const PointerEvent&) {
  Click();
}

}  // namespace engine::ui
