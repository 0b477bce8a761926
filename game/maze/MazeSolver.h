// Finds a short swipe sequence that paints a level out, proves a level unsolvable where it can,
// and replays swipes by the game's own rules (roll to the last floor cell, paint what is passed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/maze/Dir.h"
#include "game/maze/LevelData.h"

// What a list of swipes does to a freshly built board.
struct SimulationResult {
  int32_t floorCount = 0;      // tiles to paint (codes 1 and 2)
  int32_t painted = 0;         // tiles painted after the swipes
  bool won = false;            // every tile painted
  int32_t wonAfterMoves = -1;  // number of swipes given when the last tile was painted
  int32_t effectiveMoves = 0;  // swipes that moved the ball (others hit an adjacent wall)
  int32_t column = -1;         // field cell the ball rests on; -1 without a start cell
  int32_t row = -1;
};

enum class SolveStatus : int32_t {
  Solved,      // `moves` paints the level out
  Unsolvable,  // proven: no order of swipes paints every tile
  GaveUp,      // the search budget ran out before a solution was found
  BadData,     // the level is malformed (see LevelData::Faults)
};

struct SolveReport {
  SolveStatus status = SolveStatus::GaveUp;
  std::vector<Dir> moves;
  bool optimal = false;       // the moves are proven to be a shortest solution
  std::string reason;         // why there is no solution, in plain words
  int64_t expandedNodes = 0;  // search effort, for tuning
  // Resting cells the ball can reach from which some tile can never be painted again: a
  // player who stops there too early has lost the level, so the order of swipes matters.
  int32_t trapStops = 0;
};

struct SolverOptions {
  // Nodes the exact (shortest-solution) search may expand before the faster searches take over.
  int64_t exactBudget = 20000;
  // Nodes the weighted search may expand before the beam search takes over.
  int64_t weightedBudget = 8000;
  // States kept per depth by the beam search, the last resort, which always ends quickly.
  int32_t beamWidth = 200;
};

class MazeSolver {
 public:
  // Full answer: status, swipes, whether they are shortest, and the reason for a failure.
  static SolveReport Analyse(const LevelData& level, const SolverOptions& options = {});
  // The swipes of Analyse when it found a solution.
  static std::optional<std::vector<Dir>> Solve(const LevelData& level);
  // Applies the swipes to the level as built and reports what got painted.
  static SimulationResult Simulate(const LevelData& level, const std::vector<Dir>& moves);
};
