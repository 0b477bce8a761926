// Makes maze levels from a seed: the ball's own random walk carves the corridors, so every level
// comes with a solution; the solver then measures it and the best of many tries is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/maze/Dir.h"
#include "game/maze/LevelData.h"

// How a level plays, measured on a solution.
struct LevelStats {
  int32_t floorCount = 0;
  int32_t solutionLength = 0;  // swipes of the shortest solution known
  bool optimal = false;        // the solver proved it shortest
  int32_t topTwoPainted = 0;   // tiles newly painted by the two most fruitful swipes
  int32_t openSquares = 0;     // 2 x 2 squares of floor (open areas rather than corridors)
  int32_t deadEnds = 0;        // floor tiles with a single floor neighbour
  int32_t trapStops = 0;       // resting cells entered too early lose the level
  int64_t searchNodes = 0;     // the solver's effort on it
  bool solved = false;
};

// How a board of a later band differs from the plain carved rectangle.
enum class LevelStyle : int32_t {
  Plain,      // walls around carved corridors
  Holes,      // untouched ground left as holes, not walls
  Outline,    // an irregular field: cut corners, a cross, a diamond, a ring, bites
  Corridors,  // long straight runs
  Traps,      // one-way pockets: the order of swipes matters
};

// What a level of a given place in the list should look like.
struct LevelBand {
  int32_t minX = 3;
  int32_t maxX = 3;
  int32_t minY = 3;
  int32_t maxY = 3;
  int32_t minMoves = 2;  // wanted length of the shortest known solution
  int32_t maxMoves = 3;
  LevelStyle style = LevelStyle::Plain;
};

class LevelGenerator {
 public:
  explicit LevelGenerator(uint64_t seed) : seed_(seed) {}

  // Levels 1..count, difficulty rising in broad steps, each with its shortest known solution;
  // the same seed gives the same list whatever the number of threads. Levels 1..keep.size()
  // are taken as they are (the teaching levels). `progress` (may be empty) is told how many
  // levels are done, from the calling thread.
  std::vector<LevelData> GenerateList(int32_t count,
                                      const std::function<void(int32_t done)>& progress = {},
                                      int32_t threads = 1, const std::vector<LevelData>& keep = {});

  // The band of level `number` (from 1): its size, solution length and style.
  static LevelBand BandFor(int32_t number);
  // Which band level `number` belongs to, from 0; difficulty rises from band to band.
  static size_t BandIndex(int32_t number);

  // The best of a number of tries for one band; `stats` receives its measures.
  LevelData GenerateOne(int32_t number, const LevelBand& band, LevelStats* stats) const;

  // Measures a level: solves it and counts open squares and dead ends.
  static LevelStats Measure(const LevelData& level);

 private:
  uint64_t seed_;
};
