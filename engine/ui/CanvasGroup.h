// Group opacity over an element and everything below it; can also turn touches off for the group.
#pragma once

#include "engine/Component.h"

namespace engine::ui {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  // False makes the group's buttons and other handlers ignore touches (they still block them).
  bool interactable = true;
  // False lets touches pass through the whole group to what lies below.
  bool blocksRaycasts = true;
};

}  // namespace engine::ui
