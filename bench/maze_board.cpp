// Building the board of a 14 x 14 level (OnCreatMap), including the removal of the board it
// replaces at the end of the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/App.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"

namespace {

void BM_OnCreatMap14x14(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "rollpaint-bench-board";
  engine::App app({.persistentDir = dir.string()});
  engine::Object* rootObj = app.CreateObject("gameRoot");
  auto& root = rootObj->AddComponent<gameRoot>();
  root.levelManager = &rootObj->AddComponent<LevelManager>();
  MazeGameManager& maze = CreateMazeScene(app);
  root.mazeGame = &maze;
  LevelData level;
  level.x = level.y = 14;
  level.points.assign(14 * 14, 1);
  for (int i = 0; i < 14 * 14; i += 5) level.points[static_cast<size_t>(i)] = 0;
  level.points[1] = 2;
  maze.levelDatas = {level};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    maze.OnCreatMap();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Clear the boards so every build starts from the same state (not timed).
    app.Tweens().Clear();
    maze.BackToLevelSelect();
    app.Step(1.f / 60);
  }
}
BENCHMARK(BM_OnCreatMap14x14)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
