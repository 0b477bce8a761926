/*
 * Feeds the level list to the recycling grid and moves its scroll position. StartGrid installs two
 * callbacks: one builds a cell from the layout, the other binds it to an item through a holder
 * kept per cell. OnDataRetrieved starts the grid itself when needed, while the scrolling methods
 * do nothing to a grid or scroll view that is absent.
 */
#include "game/maze/LevelSelectGridAdapter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/GridView.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/maze/LevelSelectBtn.h"

namespace {

// The cell template: a transparent root sized by the grid, the level button with its state
// picture, and the number shown on locked levels.
const char* const kCellLayout = R"({
  "name": "levelCell", "size": [260, 300],
  "children": [
    {"name": "levelSelctBtn", "anchor": [0.5, 0.5], "size": [232, 232], "pos": [0, 6],
     "components": [{"type": "Image", "sprite": "cell_locked"},
                    {"type": "Button", "pressScale": 0.92}],
     "children": [
       {"name": "levelNumText", "stretch": true, "pos": [0, 14],
        "components": [{"type": "Text", "text": "1", "fontSize": 84, "bold": true,
                        "color": "#8a93ab", "wrap": false}]}
     ]}
  ]
})";

}  // namespace

void LevelSelectGridAdapter::StartGrid() {
  if (started) return;
  started = true;
  Data.clear();
  grid = GetObject().GetComponent<engine::ui::GridView>();
  if (!grid) grid = &GetObject().AddComponent<engine::ui::GridView>();
  grid->columns = kColumns;
  grid->cellSize = {248, 300};
  // The gap is what the 300-high cell leaves of kRowHeight, 327 - 300 = 27.
  // LevelSelectUI::ScrollPositionFor counts with the same 327, so the two must change together.
  grid->spacing = {12, kRowHeight - 300};
  grid->paddingTop = 36;
  grid->paddingBottom = 36;
  grid->createCell = [](engine::Object* content) { return CreateCell(content); };
  grid->bindCell = [this](engine::Object* cell, int index) { UpdateCellViewsHolder(cell, index); };
  grid->SetItemCount(0);
}

engine::Object* LevelSelectGridAdapter::CreateCell(engine::Object* content) {
  // The template is parsed on the first call and shared by later cells.
  static const nlohmann::json layout = nlohmann::json::parse(kCellLayout);
  std::string error;
  engine::Object* cell = engine::ui::BuildLayout(content->GetApp(), layout, content, &error);
  if (!cell) {
    spdlog::error("level cell cannot be built: {}", error);
    return nullptr;
  }
  cell->FindChild("levelSelctBtn")->AddComponent<LevelSelectBtn>();
  return cell;
}

void LevelSelectGridAdapter::UpdateCellViewsHolder(engine::Object* cell, int index) {
  // Indexing the map creates an empty holder for a cell not met before; its null root shows that
  // the views still have to be looked up, which then happens once per cell.
  LevelSelectItemViewsHolder& holder = holders_[cell];
  if (!holder.root) holder.CollectViews(cell);
  holder.ItemIndex = index;
  if (index < 0 || static_cast<size_t>(index) >= Data.size()) return;
  const int32_t idx = Data[static_cast<size_t>(index)].idx;
  // Cells are found by level number: "levelCell_1" is level 1.
  cell->SetName("levelCell_" + std::to_string(idx + 1));
  if (holder.levelSelectBtn) holder.levelSelectBtn->InitSelectBtn(idx);
}

void LevelSelectGridAdapter::OnDataRetrieved(std::vector<LevelSelectGridItemModel> items) {
  StartGrid();
  // Read before the item count changes and put back afterwards. It is a fraction of the scroll
  // range, so a list of another length keeps the fraction, not the row.
  const float position = GetNormalizedPosition();
  Data = std::move(items);
  grid->SetItemCount(static_cast<int>(Data.size()));
  SetNormalizedPosition(position);
}

void LevelSelectGridAdapter::RefreshVisible() {
  if (grid) grid->Refresh();
}

float LevelSelectGridAdapter::GetNormalizedPosition() const {
  auto* scroll = GetObject().GetComponent<engine::ui::ScrollRect>();
  return scroll ? scroll->VerticalNormalizedPosition() : 1;
}

void LevelSelectGridAdapter::SetNormalizedPosition(float t) {
  if (auto* scroll = GetObject().GetComponent<engine::ui::ScrollRect>())
    scroll->SetVerticalNormalizedPosition(t);
  if (grid) grid->Layout(false);
}

// With five columns, a padding of 36 and rows of 327, index 12 is in row 2, its top at 690 and its
// bottom at 990. In a view 900 high scrolled to the top, the bottom is 90 below the edge, so the
// list moves down by 90.
void LevelSelectGridAdapter::BringItemIntoView(int32_t index) {
  auto* scroll = GetObject().GetComponent<engine::ui::ScrollRect>();
  if (!grid || !scroll || !scroll->content || index < 0) return;
  const float range = scroll->ScrollRange();
  if (range <= 0) return;
  // In the content, counted down from its top: the cell's top and bottom, and the part on view.
  const int row = index / std::max(1, grid->columns);
  const float top = grid->paddingTop + static_cast<float>(row) * grid->RowHeight();
  const float bottom = top + grid->cellSize.y;
  const float viewHeight = scroll->content->GetRect().h - range;
  const float offset = (1 - scroll->VerticalNormalizedPosition()) * range;
  float wanted = offset;
  if (bottom > offset + viewHeight) wanted = bottom - viewHeight;
  // Tested after the bottom so that a cell taller than the view shows its top.
  if (top < wanted) wanted = top;
  // Offsets grow downwards while the normalised position is 1 at the top, hence the subtraction
  // from 1.
  if (wanted != offset) SetNormalizedPosition(1 - wanted / range);
}

// Uses find, not indexing, so asking about a cell never adds a holder.
LevelSelectItemViewsHolder* LevelSelectGridAdapter::HolderOfItem(int32_t idx) {
  engine::Object* cell = grid ? grid->CellOf(idx) : nullptr;
  auto it = cell ? holders_.find(cell) : holders_.end();
  return it != holders_.end() ? &it->second : nullptr;
}
