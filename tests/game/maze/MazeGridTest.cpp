// The roll rule that the board and the solver share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/maze/MazeGrid.h"

namespace {

using Cell = MazeGrid::Cell;

// Rows of a field: '#' wall, '.' floor, 'o' start, ' ' hole.
LevelData FromRows(const std::vector<std::string>& rows) {
  // The width comes from the first row, so there must be at least one row and all must be equally
  // long.
  LevelData level;
  level.y = static_cast<int32_t>(rows.size());
  level.x = static_cast<int32_t>(rows.front().size());
  for (const std::string& row : rows)
    for (char ch : row) level.points.push_back(ch == '#' ? 0 : ch == '.' ? 1 : ch == 'o' ? 2 : 3);
  return level;
}

// The grid adds a blocked cell on every side, so a 3 x 2 field becomes 5 x 4 and field cell (0, 0)
// moves to (1, 1). Start and floor read 1; wall, hole and border read 0, which turns "o. " into
// "01100".
TEST(MazeGrid, BordersTheFieldAndMarksOnlyFloorWalkable) {
  const MazeGrid grid(FromRows({"o. ", "#.."}));
  EXPECT_EQ(grid.Columns(), 5);
  EXPECT_EQ(grid.Rows(), 4);
  const std::vector<std::string> expected = {"00000", "01100", "00110", "00000"};
  for (int j = 0; j < grid.Rows(); ++j) {
    std::string row;
    for (int i = 0; i < grid.Columns(); ++i) row += static_cast<char>('0' + grid.At(i, j));
    EXPECT_EQ(row, expected[static_cast<size_t>(j)]) << "row " << j;
  }
  EXPECT_EQ(grid.At(-1, 0), 0);
  EXPECT_EQ(grid.At(5, 1), 0);
  ASSERT_TRUE(grid.Start());
  EXPECT_EQ(*grid.Start(), (Cell{1, 1}));
}

TEST(MazeGrid, ARollPassesEveryWalkableCellUpToTheFirstBlockedOne) {
  // 5 x 3:
  //   . . . # .
  //   . o . . .
  //   .   . . .
  const MazeGrid grid(FromRows({"...#.", ".o...", ". ..."}));
  // Cells count the border, so the start drawn in column 1, row 1 is {2, 2}. A path leaves out the
  // cell the ball starts from.
  struct Case {
    const char* name;
    Cell from;
    Dir dir;
    std::vector<Cell> path;
  };
  const Case cases[] = {
      {"right to the border", {2, 2}, Dir::Right, {{3, 2}, {4, 2}, {5, 2}}},
      {"left by one", {2, 2}, Dir::Left, {{1, 2}}},
      {"up by one", {2, 2}, Dir::Up, {{2, 1}}},
      {"a hole stops it at once", {2, 2}, Dir::Down, {}},
      {"a wall stops it", {5, 3}, Dir::Up, {{5, 2}, {5, 1}}},
      {"the whole column", {1, 1}, Dir::Down, {{1, 2}, {1, 3}}},
      {"a wall just ahead", {3, 1}, Dir::Right, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid.RollPath(c.from, c.dir), c.path) << c.name;
    int visited = 0;
    // The callback runs once per cell rolled over, and the return value is that same number.
    EXPECT_EQ(grid.Roll(c.from, c.dir, [&](Cell) { ++visited; }), static_cast<int>(c.path.size()))
        << c.name;
    EXPECT_EQ(visited, static_cast<int>(c.path.size())) << c.name;
  }
}

TEST(MazeGrid, MissingCodesAndBadSizesAreBlocked) {
  LevelData shortList = FromRows({"o..", "..."});
  shortList.points.resize(4);  // (1, 1) and (2, 1) are missing
  const MazeGrid grid(shortList);
  // Codes run row by row, so the four left fill the first row and one cell of the second; a roll
  // right from that cell is blocked at once.
  EXPECT_EQ(grid.RollPath({1, 2}, Dir::Right), std::vector<Cell>{});
  EXPECT_EQ(grid.RollPath({1, 1}, Dir::Right), (std::vector<Cell>{{2, 1}, {3, 1}}));

  LevelData negative = FromRows({"o."});
  negative.x = -3;
  // A negative width leaves just the two border columns.
  const MazeGrid empty(negative);
  EXPECT_EQ(empty.Columns(), 2);
  EXPECT_FALSE(empty.Start());
  EXPECT_EQ(empty.RollPath({0, 0}, Dir::Right), std::vector<Cell>{});
}

}  // namespace
