// A toggle: each click flips isOn; the check graphic shows while it is on.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/PointerTarget.h"

namespace engine {
class Object;
}

namespace engine::ui {

class Toggle : public PointerTarget {
 public:
  // Shown while on, hidden while off.
  Object* graphic = nullptr;
  std::vector<std::function<void(bool)>> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Sets the state; notifies the handlers when it changes and notify is set.
  void SetIsOn(bool on, bool notify = true);

  void Start() override { Refresh(); }
  void OnPointerClick(const PointerEvent&) override;

 private:
  void Refresh();
  bool isOn_ = false;
};

}  // namespace engine::ui
