/*
 * Shows a long list as a grid of recycled cells inside a scroll view. SetItemCount sizes the
 * content and rebinds, and each scroll change runs Layout, which keeps cells only for rows in or
 * next to the viewport. Cells leaving that range are switched off and wait in spare_, so a cell
 * has no fixed index and bindCell must set everything that differs between items.
 */
#include "engine/ui/GridView.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

void GridView::Awake() {
  if (!scrollRect) scrollRect = GetObject().GetComponent<ScrollRect>();
  if (scrollRect) scrollRect->onValueChanged.push_back([this](float) { Layout(false); });
}

RectTransform* GridView::Content() const {
  return scrollRect ? scrollRect->content : nullptr;
}

// Rounds up: 10 items in 3 columns need (10 + 2) / 3 = 4 rows.
int GridView::RowCount() const {
  const int cols = std::max(1, columns);
  return (itemCount_ + cols - 1) / cols;
}

void GridView::SetItemCount(int count) {
  itemCount_ = std::max(0, count);
  if (RectTransform* content = Content()) {
    const int rows = RowCount();
    const float height = paddingTop + paddingBottom + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    content->SetSizeWithCurrentAnchors(1, height);
    // A shorter list may leave the old offset past the end.
    if (scrollRect)
      scrollRect->SetVerticalNormalizedPosition(scrollRect->VerticalNormalizedPosition());
  }
  Layout(true);
}

// Anchors to the content's top left with y going down as negative, and centres the columns: 3
// cells of 100 with spacing 10 in a width of 500 leave 90 on the left, so the middle cell is
// centred at 250.
void GridView::Place(Object* cell, int index) const {
  auto* rt = cell->GetComponent<RectTransform>();
  RectTransform* content = Content();
  if (!rt || !content) return;
  const int cols = std::max(1, columns);
  const int row = index / cols, col = index % cols;
  const float gridWidth =
      static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
  const float left = (content->Size().x - gridWidth) / 2;
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = cellSize;
  rt->anchoredPosition = {
      left + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x / 2,
      -(paddingTop + static_cast<float>(row) * RowHeight() + cellSize.y / 2)};
}

void GridView::Layout(bool rebindAll) {
  RectTransform* content = Content();
  if (!content) return;
  const RectTransform* viewport = scrollRect->viewport
                                      ? scrollRect->viewport
                                      : scrollRect->GetObject().GetComponent<RectTransform>();
  const float viewHeight = viewport ? viewport->Size().y : 0;
  const float offset = content->anchoredPosition.y;
  const int cols = std::max(1, columns);
  const float rowHeight = std::max(1.f, RowHeight());
  const int rows = RowCount();
  // Adds one row on either side: with rows of 110, no padding, offset 250 and a view of 400, rows
  // 2 to 5 are visible and 1 to 6 get cells.
  const int firstRow =
      std::max(0, static_cast<int>(std::floor((offset - paddingTop) / rowHeight)) - 1);
  const int lastRow = std::min(
      rows - 1, static_cast<int>(std::floor((offset + viewHeight - paddingTop) / rowHeight)) + 1);
  const int first = firstRow * cols;
  // An empty list gives last = -1, so every shown cell is released and none is added.
  const int last = std::min(itemCount_ - 1, (lastRow + 1) * cols - 1);

  // Cells that left the range go back to the spare list.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->first < first || it->first > last) {
      it->second->SetActive(false);
      spare_.push_back(it->second);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs after the release above, so cells just freed are reused before new ones are created.
  for (int i = first; i <= last; ++i) {
    auto found = shown_.find(i);
    if (found != shown_.end()) {
      if (rebindAll && bindCell) bindCell(found->second, i);
      continue;
    }
    Object* cell = nullptr;
    if (!spare_.empty()) {
      cell = spare_.back();
      spare_.pop_back();
    } else if (createCell) {
      cell = createCell(&content->GetObject());
    }
    if (!cell) break;
    shown_[i] = cell;
    Place(cell, i);
    cell->SetActive(true);
    if (bindCell) bindCell(cell, i);
  }
}

Object* GridView::CellOf(int index) const {
  auto it = shown_.find(index);
  return it != shown_.end() ? it->second : nullptr;
}

}  // namespace engine::ui
