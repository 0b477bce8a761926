// Holds the views of one cell of the level select's grid: the cell's root and the level button
// found under it at the child path "levelSelctBtn".
#pragma once

#include <cstdint>

namespace engine {
class Object;
}
class LevelSelectBtn;

class LevelSelectItemViewsHolder {
 public:
  engine::Object* root = nullptr;
  LevelSelectBtn* levelSelectBtn = nullptr;
  // The item the cell shows now (-1 before its first binding).
  int32_t ItemIndex = -1;

  // Finds the cell's button below its root.
  void CollectViews(engine::Object* cellRoot);
};
