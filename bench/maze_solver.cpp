// Solver speed over the shipped level list: one iteration solves every level once.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/maze/LevelData.h"
#include "game/maze/MazeSolver.h"

namespace {

// Reads the list through the build's RP_SOURCE_DATA_DIR path. When the parse gives no value the
// result is an empty list, which both benchmarks below turn into a skipped run instead of a
// timing.
std::vector<LevelData> LoadShippedLevels() {
  std::ifstream in(std::string(RP_SOURCE_DATA_DIR) + "/levels.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return LevelData::ParseList(text.str(), nullptr).value_or(std::vector<LevelData>{});
}

const std::vector<LevelData>& ShippedLevels() {
  // Parsed on the first call only, so both benchmarks share one list and neither times the file
  // reading.
  static const std::vector<LevelData> levels = LoadShippedLevels();
  return levels;
}

// Every shipped level, solved one after the other on one thread.
void BM_SolveAllShippedLevels(benchmark::State& state) {
  const std::vector<LevelData>& levels = ShippedLevels();
  if (levels.empty()) {
    state.SkipWithError("data/levels.json could not be read");
    return;
  }
  int64_t swipes = 0;
  int64_t unsolved = 0;
  for (auto _ : state) {
    // Reset on every pass, so the counters describe a single pass: three passes of 500 swipes
    // report 500, not 1500.
    swipes = 0;
    unsolved = 0;
    for (const LevelData& level : levels) {
      SolveReport report = MazeSolver::Analyse(level);
      benchmark::DoNotOptimize(report.moves.data());
      swipes += static_cast<int64_t>(report.moves.size());
      unsolved += report.status == SolveStatus::Solved ? 0 : 1;
    }
  }
  state.counters["levels"] = static_cast<double>(levels.size());
  state.counters["swipes"] = static_cast<double>(swipes);
  state.counters["unsolved"] = static_cast<double>(unsolved);
}
BENCHMARK(BM_SolveAllShippedLevels)->Unit(benchmark::kMillisecond);

// The hardest band alone: the last 40 levels.
void BM_SolveLastFortyLevels(benchmark::State& state) {
  const std::vector<LevelData>& levels = ShippedLevels();
  // This also guards the subtraction below: size() is unsigned, so 39 - 40 would wrap to a huge
  // index. With 100 levels the loop covers 60 to 99.
  if (levels.size() < 40) {
    state.SkipWithError("fewer than 40 shipped levels");
    return;
  }
  for (auto _ : state) {
    for (size_t i = levels.size() - 40; i < levels.size(); ++i) {
      SolveReport report = MazeSolver::Analyse(levels[i]);
      benchmark::DoNotOptimize(report.moves.data());
    }
  }
}
BENCHMARK(BM_SolveLastFortyLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
