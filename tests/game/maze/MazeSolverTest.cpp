/*
 * Checks the maze solver and the level generator against answers reached without them. Small
 * fields are searched exhaustively by a second implementation of rolling and painting; solver
 * reports are compared with that answer and replayed through the simulator, which has its own
 * table of cases. The shipped levels are instead replayed with their stored solutions, and a
 * sample of them also goes to the solver. The remaining tests cover bad data, the fallback search,
 * the rise in difficulty and repeatable generation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/maze/LevelGenerator.h"
#include "game/maze/MazeSolver.h"

namespace {

// Rows of a field: '#' wall, '.' floor, 'o' start, ' ' hole.
LevelData FromRows(const std::vector<std::string>& rows) {
  LevelData level;
  level.y = static_cast<int32_t>(rows.size());
  // The first row sets the width for the whole field; a row of another length would leave the
  // number of codes out of step with x * y.
  level.x = static_cast<int32_t>(rows.front().size());
  for (const std::string& row : rows) {
    for (char ch : row) {
      level.points.push_back(ch == '#' ? 0 : ch == '.' ? 1 : ch == 'o' ? 2 : 3);
    }
  }
  return level;
}

// The rules written out once more, independently of the solver: breadth-first over every state
// (ball cell, painted tiles) after `prefix`. The number of further swipes of a shortest win, or
// nothing when no sequence of swipes wins. Only for small fields.
std::optional<int> ShortestWin(const LevelData& level, const std::vector<Dir>& prefix = {}) {
  // The search expects a field with exactly one start cell and a complete list of codes, because
  // it indexes both without checking.
  int start = -1;
  // One character per cell, '0' or '1', so that ball cell and paint together form a value the set
  // below can order and compare.
  std::string painted(static_cast<size_t>(level.x * level.y), '0');
  for (int i = 0; i < level.x * level.y; ++i) {
    if (level.points[i] == 2) {
      start = i;
      painted[i] = '1';
    }
  }
  // Only floor and start tiles have to be painted; walls and holes keep their '0' and must not
  // hold up the win.
  auto won = [&](const std::string& p) {
    for (int i = 0; i < level.x * level.y; ++i) {
      if ((level.points[i] == 1 || level.points[i] == 2) && p[i] == '0') return false;
    }
    return true;
  };
  // Looks one cell ahead and steps while that cell is inside the field and is floor or start,
  // painting each cell it enters. In "o..." a swipe right takes cell 0 to cell 3 and "1000" to
  // "1111". A blocked swipe leaves both arguments as they were.
  auto roll = [&](int& cell, std::string& p, Dir dir) {
    int dc = dir == Dir::Left ? -1 : dir == Dir::Right ? 1 : 0;
    int dr = dir == Dir::Up ? -1 : dir == Dir::Down ? 1 : 0;
    int c = cell % level.x;
    int r = cell / level.x;
    while (c + dc >= 0 && c + dc < level.x && r + dr >= 0 && r + dr < level.y) {
      int code = level.points[(c + dc) + level.x * (r + dr)];
      if (code != 1 && code != 2) break;
      c += dc;
      r += dr;
      p[c + level.x * r] = '1';
    }
    cell = c + level.x * r;
  };
  for (Dir dir : prefix) roll(start, painted, dir);
  // The prefix is already rolled, so the search starts from the state it leaves, at depth 0. Every
  // state enters the queue once at most, which also ends the search, as a small field has finitely
  // many states.
  std::set<std::pair<int, std::string>> seen{{start, painted}};
  std::deque<std::pair<std::pair<int, std::string>, int>> queue{{{start, painted}, 0}};
  while (!queue.empty()) {
    auto [state, depth] = queue.front();
    queue.pop_front();
    // States leave the queue in order of depth, so the first winning one gives the shortest
    // length. A field that is already painted answers 0.
    if (won(state.second)) return depth;
    for (Dir dir : kAllDirs) {
      auto next = state;
      roll(next.first, next.second, dir);
      // A swipe that moves nothing produces the state it came from, which is already in the set,
      // so it is dropped here.
      if (seen.insert(next).second) queue.push_back({next, depth + 1});
    }
  }
  return std::nullopt;
}

// Checks a report against the oracle and the replay.
void ExpectSound(const LevelData& level, const SolveReport& report, const std::string& name) {
  // The exhaustive search decides first whether a win exists. Without one the report must say
  // Unsolvable, and there are no moves to replay.
  std::optional<int> shortest = ShortestWin(level);
  if (!shortest) {
    EXPECT_EQ(report.status, SolveStatus::Unsolvable) << name;
    return;
  }
  ASSERT_EQ(report.status, SolveStatus::Solved) << name << ": " << report.reason;
  SimulationResult sim = MazeSolver::Simulate(level, report.moves);
  EXPECT_TRUE(sim.won) << name << " " << DirsToLetters(report.moves);
  // The win has to come on the very last swipe, so a report with needless swipes after it fails.
  EXPECT_EQ(sim.wonAfterMoves, static_cast<int>(report.moves.size())) << name;
  // A report that claims to be optimal must match the shortest length exactly. Otherwise it may be
  // longer, but a shorter one would mean that solver and search disagree about the rules.
  if (report.optimal) {
    EXPECT_EQ(static_cast<int>(report.moves.size()), *shortest) << name;
  } else {
    EXPECT_GE(static_cast<int>(report.moves.size()), *shortest) << name;
  }
}

TEST(MazeSolverTest, SimulateFollowsTheRollingRules) {
  struct Case {
    const char* name;
    LevelData level;
    std::string moves;
    int painted;
    bool won;
    int wonAfter;
    int effective;
    int column;
    int row;
  };
  // Columns and rows here count from 0 without the border. The painted count includes the start
  // tile, wonAfter counts all swipes given and effective only those that moved the ball: in ".o"
  // with "RL" the first swipe is blocked, so the win comes after 2 swipes with 1 effective. In the
  // ring, "RDL" paints 1 + 2 + 2 + 2 = 7 of 8 tiles, and the final "U" paints the last.
  const Case cases[] = {
      {"rolls to the last floor cell", FromRows({"o..."}), "R", 4, true, 1, 1, 3, 0},
      {"adjacent wall: no move", FromRows({"o#."}), "RLUD", 1, false, -1, 0, 0, 0},
      {"adjacent hole: no move", FromRows({"o ."}), "R", 1, false, -1, 0, 0, 0},
      {"field edge stops like a wall", FromRows({".o"}), "RL", 2, true, 2, 1, 0, 0},
      {"hole in a ring", FromRows({"o..", ". .", "..."}), "RDL", 7, false, -1, 3, 0, 2},
      {"ring painted out", FromRows({"o..", ". .", "..."}), "RDLU", 8, true, 4, 4, 0, 0},
      {"passing painted tiles adds nothing", FromRows({"o.."}), "RLR", 3, true, 1, 3, 2, 0},
      {"moves after the win are still rolled", FromRows({"o.", "#."}), "RDUL", 3, true, 2, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SimulationResult r = MazeSolver::Simulate(c.level, *DirsFromLetters(c.moves));
    EXPECT_EQ(r.painted, c.painted) << c.name;
    EXPECT_EQ(r.won, c.won) << c.name;
    EXPECT_EQ(r.wonAfterMoves, c.wonAfter) << c.name;
    EXPECT_EQ(r.effectiveMoves, c.effective) << c.name;
    EXPECT_EQ(r.column, c.column) << c.name;
    EXPECT_EQ(r.row, c.row) << c.name;
  }
}

TEST(MazeSolverTest, SimulateOnBadDataTreatsMissingCellsAsWalls) {
  // 3 x 2 with five codes: cell (2, 1) is missing and stops the ball like a wall.
  LevelData shortList;
  shortList.x = 3;
  shortList.y = 2;
  shortList.points = {2, 1, 1, 0, 1};
  // Right paints the top row, down is stopped by the missing cell, left returns to the start and
  // down meets the wall. The floor tile at (1, 1) stays unpainted, hence 3 of 4.
  SimulationResult r = MazeSolver::Simulate(shortList, *DirsFromLetters("RDLD"));
  EXPECT_EQ(r.floorCount, 4);
  EXPECT_EQ(r.painted, 3);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.column, 0);
  EXPECT_EQ(r.row, 0);

  LevelData noStart = FromRows({"..."});
  r = MazeSolver::Simulate(noStart, *DirsFromLetters("RL"));
  EXPECT_EQ(r.painted, 0);
  EXPECT_FALSE(r.won);
  // Without a start cell there is no ball, which the column shows as -1.
  EXPECT_EQ(r.column, -1);

  LevelData negative;
  negative.x = -2;
  negative.y = 2;
  negative.points = {2, 1, 1, 1};
  r = MazeSolver::Simulate(negative, *DirsFromLetters("R"));
  EXPECT_EQ(r.painted, 0);
  EXPECT_FALSE(r.won);

  // Two start cells: each has a ball on it and is painted; the last one moves.
  LevelData twoStarts = FromRows({"o.o"});
  r = MazeSolver::Simulate(twoStarts, {});
  EXPECT_EQ(r.painted, 2);
  EXPECT_EQ(r.column, 2);
}

TEST(MazeSolverTest, HandMadeFixtures) {
  struct Case {
    const char* name;
    LevelData level;
    SolveStatus status;
    int length;          // shortest solution, when solvable
    // Matched as a substring, so the wording around it may change but the counts and the singular
    // or plural form may not.
    const char* reason;  // part of the reason, when not
  };
  // The trap takes five swipes: right, up, down, left, right. In the field with 4 unreachable
  // tiles the ball can only shuttle along the top row, so the tile below it and the three at the
  // bottom are never entered.
  const Case cases[] = {
      {"one swipe", FromRows({"o..."}), SolveStatus::Solved, 1, ""},
      {"only the start tile", FromRows({"#o#"}), SolveStatus::Solved, 0, ""},
      {"hole in a ring", FromRows({"o..", ". .", "..."}), SolveStatus::Solved, 4, ""},
      // The bottom row can be entered but never left: the spur at the top comes first.
      {"one-way trap painted last", FromRows({"##.##", "##.##", "o..##", "##.##", "#...#"}),
       SolveStatus::Solved, 5, ""},
      // Each row is a trap of its own; every tile is reachable, but not both rows.
      {"two traps", FromRows({"#...#", "##.##", "o..##", "##.##", "#...#"}),
       SolveStatus::Unsolvable, 0, "shut in"},
      // The ball rolls past the top of column 2 and never stops on it.
      {"unreachable tiles", FromRows({"o...", "##.#", "#..."}), SolveStatus::Unsolvable, 0,
       "4 floor tiles can never be reached"},
      {"an unreachable island", FromRows({"o.#.", "####"}), SolveStatus::Unsolvable, 0,
       "1 floor tile can never be reached"},
  };
  for (const Case& c : cases) {
    SolveReport report = MazeSolver::Analyse(c.level);
    EXPECT_EQ(report.status, c.status) << c.name << ": " << report.reason;
    if (c.status == SolveStatus::Solved) {
      EXPECT_TRUE(report.optimal) << c.name;
      EXPECT_EQ(static_cast<int>(report.moves.size()), c.length) << c.name;
      // Solve must return the same moves as the full report, and nothing at all when the level
      // cannot be won.
      ASSERT_EQ(MazeSolver::Solve(c.level), report.moves) << c.name;
    } else {
      EXPECT_NE(report.reason.find(c.reason), std::string::npos) << c.name << ": " << report.reason;
      EXPECT_FALSE(MazeSolver::Solve(c.level)) << c.name;
    }
    ExpectSound(c.level, report, c.name);
  }
}

TEST(MazeSolverTest, EnteringTheTrapEarlyLosesTheLevel) {
  LevelData level = FromRows({"##.##", "##.##", "o..##", "##.##", "#...#"});
  // Right, down, left: the ball is in the bottom row with the spur at the top unpainted.
  EXPECT_EQ(ShortestWin(level, *DirsFromLetters("RDL")), std::nullopt);
  // With the spur painted first, down, left and right finish the level, which makes five swipes in
  // all.
  EXPECT_EQ(ShortestWin(level, *DirsFromLetters("RU")), 3);
  std::optional<std::vector<Dir>> moves = MazeSolver::Solve(level);
  ASSERT_TRUE(moves);
  EXPECT_TRUE(MazeSolver::Simulate(level, *moves).won);
}

TEST(MazeSolverTest, BadDataIsReportedNotSolved) {
  struct Case {
    const char* name;
    LevelData level;
    const char* reason;
  };
  // Dropping the last code leaves 5 for a 3 x 2 field, and the reason must name both numbers.
  LevelData shortList = FromRows({"o..", "..."});
  shortList.points.pop_back();
  LevelData negative = FromRows({"o."});
  negative.x = -2;
  const Case cases[] = {
      {"short points", shortList, "points has 5 codes, needs 6"},
      {"no start", FromRows({"..."}), "no start cell"},
      {"two starts", FromRows({"o.o"}), "2 start cells"},
      {"negative size", negative, "negative size"},
  };
  for (const Case& c : cases) {
    SolveReport report = MazeSolver::Analyse(c.level);
    EXPECT_EQ(report.status, SolveStatus::BadData) << c.name;
    EXPECT_NE(report.reason.find(c.reason), std::string::npos) << c.name << ": " << report.reason;
  }
}

TEST(MazeSolverTest, AgreesWithBruteForceOnRandomSmallFields) {
  // The fixed seed and the plain remainders, used in place of library distributions, give the same
  // fields on every run and platform.
  std::mt19937 rng(12345);
  int solvable = 0;
  int unsolvable = 0;
  for (int i = 0; i < 400; ++i) {
    LevelData level;
    // At most 5 x 4 cells, which keeps the exhaustive search affordable for 400 fields.
    level.x = 3 + static_cast<int32_t>(rng() % 3);
    level.y = 3 + static_cast<int32_t>(rng() % 2);
    for (int k = 0; k < level.x * level.y; ++k) {
      // Out of 100 rolls, 62 give floor, 30 a wall and 8 a hole.
      uint32_t roll = rng() % 100;
      level.points.push_back(roll < 62 ? 1 : roll < 92 ? 0 : 3);
    }
    // Overwrites one cell after the field is filled, so each field has exactly one start whatever
    // was rolled there.
    level.points[rng() % level.points.size()] = 2;
    SolveReport report = MazeSolver::Analyse(level);
    // This has to come before the count below, which would take a search that gave up for an
    // unsolvable field.
    ASSERT_NE(report.status, SolveStatus::GaveUp);
    (report.status == SolveStatus::Solved ? solvable : unsolvable)++;
    ExpectSound(level, report, "random field " + std::to_string(i));
  }
  // The sample covers both answers.
  EXPECT_GT(solvable, 50);
  EXPECT_GT(unsolvable, 50);
}

std::vector<LevelData> ShippedLevels() {
  std::ifstream in(std::string(RP_SOURCE_DATA_DIR) + "/levels.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<std::vector<LevelData>> levels = LevelData::ParseList(text.str(), &error);
  // A fatal assertion cannot be used in a function that returns a value, so a parse error is
  // recorded and an empty list goes back. Callers must check the size before they index the list.
  EXPECT_TRUE(levels) << error;
  return levels.value_or(std::vector<LevelData>{});
}

TEST(MazeSolverTest, FallbackSearchStillSolvesWhenTheExactSearchGivesUp) {
  std::vector<LevelData> levels = ShippedLevels();
  ASSERT_FALSE(levels.empty());
  SolverOptions noExact;
  // With both budgets at zero the solution has to come from the remaining search. It must still
  // win, but may not be reported as optimal.
  noExact.exactBudget = 0;
  noExact.weightedBudget = 0;
  noExact.beamWidth = 50;
  for (size_t i : {levels.size() / 2, levels.size() - 1}) {
    SolveReport report = MazeSolver::Analyse(levels[i], noExact);
    ASSERT_EQ(report.status, SolveStatus::Solved) << "level " << i + 1 << ": " << report.reason;
    EXPECT_FALSE(report.optimal);
    EXPECT_TRUE(MazeSolver::Simulate(levels[i], report.moves).won) << "level " << i + 1;
  }
}

// The whole list is proven by `rollpaint-levels verify` and timed by bench_maze_solver; here
// every level is checked against its shipped solution, and a sample against the solver.
TEST(MazeSolverTest, EveryShippedLevelIsSoundAndWonByItsShippedSolution) {
  std::vector<LevelData> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 1000u);
  // These three are collected over all levels and checked after the loop: the list as a whole must
  // contain a hole, a field that is not square and a full 14 x 14 field.
  bool holes = false;
  bool nonSquare = false;
  bool largest = false;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelData& level = levels[i];
    std::string name = "level " + std::to_string(i + 1);
    EXPECT_EQ(level.level, static_cast<int32_t>(i + 1)) << name;
    EXPECT_TRUE(level.Faults().empty()) << name;
    EXPECT_GE(std::min(level.x, level.y), 3) << name;
    EXPECT_LE(std::max(level.x, level.y), 14) << name;
    // A hole is any code that is neither the wall's 0 nor a floor code.
    for (int32_t code : level.points) holes |= code != 0 && !LevelData::IsFloorCode(code);
    nonSquare |= level.x != level.y;
    largest |= level.x == 14 && level.y == 14;

    std::optional<std::vector<Dir>> moves = DirsFromLetters(level.solution);
    ASSERT_TRUE(moves && !moves->empty()) << name;
    SimulationResult sim = MazeSolver::Simulate(level, *moves);
    EXPECT_TRUE(sim.won) << name;
    // The stored solution must end with the winning swipe, with nothing left over.
    EXPECT_EQ(sim.wonAfterMoves, static_cast<int>(moves->size())) << name;
    if (i == 0) {
      EXPECT_LE(moves->size(), 3u);  // the first level is a warm-up
    }
    if (i >= 3) {
      // No board where two swipes do most of the painting.
      std::vector<int32_t> gains;
      // An empty replay paints just the start tile, so that tile is not credited to the first
      // swipe.
      int32_t before = MazeSolver::Simulate(level, {}).painted;
      for (size_t k = 1; k <= moves->size(); ++k) {
        // Each prefix is replayed from the start, and the difference from the one before is what
        // swipe k newly painted.
        const int32_t now =
            MazeSolver::Simulate(level, {moves->begin(), moves->begin() + k}).painted;
        gains.push_back(now - before);
        before = now;
      }
      std::sort(gains.begin(), gains.end(), std::greater<>());
      // The two largest gains may cover at most half of the floor: on 40 tiles, 20 together pass
      // and 21 fail. A solution of a single swipe has no second gain to add.
      EXPECT_LE(2 * (gains[0] + (gains.size() > 1 ? gains[1] : 0)), sim.floorCount) << name;
    }
    // The solver agrees on a sample: it finds a solution, no longer than the shipped one.
    if (i < 10 || i % 50 == 0 || i + 1 == levels.size()) {
      SolveReport report = MazeSolver::Analyse(level);
      ASSERT_EQ(report.status, SolveStatus::Solved) << name << ": " << report.reason;
      // The stored solution need not be the shortest, so the solver may beat it.
      EXPECT_LE(report.moves.size(), moves->size()) << name;
      EXPECT_TRUE(MazeSolver::Simulate(level, report.moves).won) << name;
    }
  }
  EXPECT_TRUE(holes);
  EXPECT_TRUE(nonSquare);
  EXPECT_TRUE(largest);
}

TEST(MazeSolverTest, DifficultyRisesBandByBandThroughTheShippedList) {
  std::vector<LevelData> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 1000u);
  // Per band of the generator: the mean solution length rises from band to band, the mean
  // field never shrinks, and later bands bring the varied boards.
  struct Band {
    double moves = 0, cells = 0;
    int count = 0, holed = 0;
  };
  std::vector<Band> bands;
  for (size_t i = 0; i < levels.size(); ++i) {
    // BandIndex takes the level number, which starts at 1, not the list index.
    const size_t b = LevelGenerator::BandIndex(static_cast<int32_t>(i + 1));
    // Grows the list as new bands turn up. A band that was skipped would stay at count 0 and be
    // caught below before the division.
    if (bands.size() <= b) bands.resize(b + 1);
    bands[b].moves += static_cast<double>(levels[i].solution.size());
    bands[b].cells += levels[i].x * levels[i].y;
    // Adds one per board that has a hole, however many holes it has.
    bands[b].holed +=
        std::count(levels[i].points.begin(), levels[i].points.end(), LevelData::kHole) > 0 ? 1 : 0;
    ++bands[b].count;
  }
  ASSERT_GE(bands.size(), 10u);
  for (size_t b = 1; b < bands.size(); ++b) {
    ASSERT_GT(bands[b].count, 0) << "band " << b;
    const double moves = bands[b].moves / bands[b].count;
    const double cells = bands[b].cells / bands[b].count;
    EXPECT_GT(moves, bands[b - 1].moves / bands[b - 1].count) << "band " << b;
    // Unlike the solution length, the mean field may stay equal from band to band; the small
    // margin absorbs rounding.
    EXPECT_GE(cells + 1e-9, bands[b - 1].cells / bands[b - 1].count) << "band " << b;
  }
  EXPECT_GE(bands.back().moves / bands.back().count, 30.0);
  // Past the first bands about a third of the boards have holes or an irregular outline.
  EXPECT_GT(bands.back().holed * 4, bands.back().count);
}

// Each list comes from a fresh generator, so the seed alone must determine the levels, down to
// every compared field of the data.
TEST(LevelGeneratorTest, SameSeedSameLevelsAndEveryOneSolvable) {
  std::vector<LevelData> first = LevelGenerator(7).GenerateList(12);
  std::vector<LevelData> again = LevelGenerator(7).GenerateList(12);
  std::vector<LevelData> other = LevelGenerator(8).GenerateList(12);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  for (size_t i = 0; i < first.size(); ++i) {
    const LevelData& level = first[i];
    EXPECT_EQ(level.level, static_cast<int32_t>(i + 1));
    EXPECT_TRUE(level.Faults().empty());
    std::optional<std::vector<Dir>> moves = MazeSolver::Solve(level);
    ASSERT_TRUE(moves) << "level " << i + 1;
    EXPECT_TRUE(MazeSolver::Simulate(level, *moves).won);
  }
}

}  // namespace
