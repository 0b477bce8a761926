// Sizes its element to the text on the same object: the width to the unwrapped text, and/or
// the height to the text wrapped at the element's width. Runs every frame and on demand.
#pragma once

#include "engine/Component.h"

namespace engine::ui {

enum class FitMode { Unconstrained, PreferredSize };

class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::PreferredSize;
  FitMode verticalFit = FitMode::Unconstrained;

  // Applies the fit now (after changing the text, before reading the size).
  void SetLayoutHorizontal();
  void SetLayoutVertical();
  void Update() override {
    SetLayoutHorizontal();
    SetLayoutVertical();
  }
};

}  // namespace engine::ui
