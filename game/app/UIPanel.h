// Base of the full-screen panels: a UIPanelBase that stores itself, on creation, in the static
// Instance of its own class (the first one made keeps it).
#pragma once

#include "game/app/UIPanelBase.h"

template <class T>
class UIPanel : public UIPanelBase {
 public:
  static inline T* Instance = nullptr;

  using UIPanelBase::UIPanelBase;
  // A panel that has an Awake of its own calls this one first.
  void Awake() override {
    RegisterInstance(Instance, static_cast<T*>(this), InstanceRule::KeepFirst);
  }
};
