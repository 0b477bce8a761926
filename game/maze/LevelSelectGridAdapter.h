// The level select's grid: the item list (one item per level) on the engine's recycling grid,
// five cells a row, binding each cell shown or recycled to its level.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Component.h"
#include "game/maze/LevelSelectGridItemModel.h"
#include "game/maze/LevelSelectItemViewsHolder.h"

namespace engine {
class Object;
namespace ui {
class GridView;
}
}  // namespace engine

class LevelSelectGridAdapter : public engine::Component {
 public:
  static constexpr int kColumns = 5;
  // Height of a grid row, in interface units (the scroll position to a level assumes it).
  static constexpr float kRowHeight = 327;

  std::vector<LevelSelectGridItemModel> Data;
  engine::ui::GridView* grid = nullptr;
  bool started = false;

  // Sets the grid up with an empty item list (first call only).
  void StartGrid();
  // Replaces the item list, announces the change and keeps the scroll position.
  void OnDataRetrieved(std::vector<LevelSelectGridItemModel> items);
  // Every cell on screen re-reads its state.
  void RefreshVisible();
  // The scroll position, 1 at the top.
  float GetNormalizedPosition() const;
  void SetNormalizedPosition(float t);
  // Moves the list the least distance that shows the item's cell whole; nothing when it is
  // already wholly in view.
  void BringItemIntoView(int32_t index);
  // The holder of the cell showing the item of that index, or null when it is not on screen.
  LevelSelectItemViewsHolder* HolderOfItem(int32_t idx);

  // Makes one cell (its root, the "levelSelctBtn" button with its picture and number) under
  // the grid's content.
  static engine::Object* CreateCell(engine::Object* content);

 private:
  void UpdateCellViewsHolder(engine::Object* cell, int index);
  std::map<engine::Object*, LevelSelectItemViewsHolder> holders_;
};
