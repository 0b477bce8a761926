/*
 * Holds an on/off state, shows it by activating the graphic and tells handlers of changes; a click
 * flips it while the toggle is interactable.
 */
#include "engine/ui/Toggle.h"

#include "engine/Object.h"

namespace engine::ui {

void Toggle::SetIsOn(bool on, bool notify) {
  const bool changed = on != isOn_;
  isOn_ = on;
  Refresh();
  if (changed && notify) {
    auto copy = onValueChanged;
    for (auto& h : copy)
      if (h) h(isOn_);
  }
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Refresh() {
  if (graphic) graphic->SetActive(isOn_);
}

}  // namespace engine::ui
