/*
 * Marks a level's floor cells inside a blocked border and gathers rolls into lists of cells.
 */
#include "game/maze/MazeGrid.h"

#include <algorithm>

MazeGrid::MazeGrid(const LevelData& level) {
  const int x = std::clamp(level.x, 0, LevelData::kMaxSide);
  const int y = std::clamp(level.y, 0, LevelData::kMaxSide);
  columns_ = x + 2;
  rows_ = y + 2;
  cells_.assign(static_cast<size_t>(columns_ * rows_), 0);
  for (int r = 0; r < y; ++r) {
    for (int c = 0; c < x; ++c) {
      const int32_t code = level.CodeAt(c, r);
      if (!LevelData::IsFloorCode(code)) continue;
      // The shift by one skips the border: in a level 3 wide, field cell (0, 0) lands at index 1 +
      // 5 * 1 = 6.
      cells_[static_cast<size_t>(Index({c + 1, r + 1}))] = 1;
      if (code == LevelData::kStart) start_ = Cell{c + 1, r + 1};
    }
  }
}

std::vector<MazeGrid::Cell> MazeGrid::RollPath(Cell from, Dir dir) const {
  std::vector<Cell> path;
  Roll(from, dir, [&](Cell cell) { path.push_back(cell); });
  return path;
}
