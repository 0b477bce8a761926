// A recycling grid inside a vertical scroll view: items in rows of a fixed number of columns,
// with cells made only for the rows on screen (and one row more on each side), re-bound to other
// items as the view scrolls, so a long list costs a screenful of cells.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

namespace engine::ui {

class ScrollRect;
class RectTransform;

class GridView : public Component {
 public:
  // The scroll view whose content holds the cells (the one on this object when null at Awake).
  ScrollRect* scrollRect = nullptr;
  int columns = 5;
  Vec2 cellSize{240, 260};
  // Gaps between cells; the columns are centred in the content's width.
  Vec2 spacing{0, 0};
  float paddingTop = 0;
  float paddingBottom = 0;

  // Makes a new cell under the content (called only when no recycled cell is free).
  std::function<Object*(Object* content)> createCell;
  // Binds a cell to an item: when it comes on screen, is recycled for another item, or the
  // data changed.
  std::function<void(Object* cell, int index)> bindCell;

  void Awake() override;
  void Update() override { Layout(false); }

  // Sets the number of items: sizes the content, re-binds every cell on screen.
  void SetItemCount(int count);
  int ItemCount() const { return itemCount_; }
  int RowCount() const;
  float RowHeight() const { return cellSize.y + spacing.y; }
  // Re-binds the cells on screen (their items changed in place).
  void Refresh() { Layout(true); }
  // Lays the cells out for the current scroll position now (also done every frame).
  void Layout(bool rebindAll);
  // The cell showing item index, or null when that item is not on screen.
  Object* CellOf(int index) const;
  // Items on screen with their cells, in item order.
  const std::map<int, Object*>& ShownCells() const { return shown_; }
  // Cells made so far (shown and spare).
  size_t CellCount() const { return shown_.size() + spare_.size(); }

 private:
  RectTransform* Content() const;
  void Place(Object* cell, int index) const;

  int itemCount_ = 0;
  std::map<int, Object*> shown_;
  std::vector<Object*> spare_;
};

}  // namespace engine::ui
