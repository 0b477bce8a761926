// The bordered walkability grid of a level and the roll rule of the ball on it: a swipe rolls
// the ball over walkable cells until the next one is blocked. The board and the solver both
// move the ball through this one model, so they cannot disagree on where a swipe ends.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/maze/Dir.h"
#include "game/maze/LevelData.h"

class MazeGrid {
 public:
  // A cell in bordered coordinates: field cell (c, r) is (c + 1, r + 1).
  struct Cell {
    int i = 0;
    int j = 0;
    bool operator==(const Cell&) const = default;
  };

  MazeGrid() = default;
  // Codes 1 and 2 are walkable; walls, holes, the border ring and cells missing from a short
  // `points` list are not. Sizes outside 0..LevelData::kMaxSide are clamped.
  explicit MazeGrid(const LevelData& level);

  // (x + 2) columns by (y + 2) rows.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Empty() const { return cells_.empty(); }
  // 1 walkable, 0 blocked; 0 outside the grid.
  int32_t At(int i, int j) const {
    return i < 0 || j < 0 || i >= columns_ || j >= rows_
               ? 0
               : cells_[static_cast<size_t>(i + columns_ * j)];
  }

  // Cells as one index, i + columns * j, for searches that keep cells in arrays.
  int Index(Cell cell) const { return cell.i + columns_ * cell.j; }
  Cell CellOf(int index) const { return {index % columns_, index / columns_}; }
  int CellCount() const { return static_cast<int>(cells_.size()); }
  bool Walkable(int index) const { return cells_[static_cast<size_t>(index)] != 0; }

  // The start cell; with several, the last in reading order (where the built board's ball is).
  std::optional<Cell> Start() const { return start_; }

  // The roll of a swipe from `from`: calls visit(cell) for each cell the ball passes, in order,
  // the last being where it stops, and returns how many there were (0: the next cell is blocked
  // and the swipe does nothing). A roll takes at most x steps across and y steps up or down.
  template <class Visit>
  int Roll(Cell from, Dir dir, Visit&& visit) const {
    const GridStep s = DirStep(dir);
    const int limit = s.dc != 0 ? columns_ - 2 : rows_ - 2;
    Cell at = from;
    int n = 0;
    while (n < limit && At(at.i + s.dc, at.j + s.dr)) {
      at = {at.i + s.dc, at.j + s.dr};
      ++n;
      visit(at);
    }
    return n;
  }
  // The cells of that roll as a list.
  std::vector<Cell> RollPath(Cell from, Dir dir) const;

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<int32_t> cells_;
  std::optional<Cell> start_;
};
