// The game screen's frame, headless: the whole main scene against the stand-in services on
// loopback, a new player signing in and playing levels through the touch input with the demo's
// swipes (each level's swipes are ready before it is played, outside the timed frames). Every
// frame's own work (the App's step, not the pacing that keeps game time from running ahead of a
// reply) is timed and counted under the state the frame ran in:
//   idle          the level takes swipes and the ball rests
//   rolling       the ball rolls
//   level_change  the level is won, the next board slides in, the camera fits it
//   packet_open   the pass-level red packet is on screen (its video, the grant, the roll-up)
//   playing       all four together
// Each row's time is the mean frame; p50, p99 and max are in microseconds. BENCH_LEVELS sets how
// many levels are played (default 20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "bridge/java/JavaEnv.h"
#include "desktop/AutoPlayer.h"
#include "engine/App.h"
#include "engine/HeadlessPacer.h"
#include "game/app/GameScenes.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/MazeGameManager.h"
#include "services/ServicesServer.h"

namespace {

namespace fs = std::filesystem;

enum State { kIdle, kRolling, kLevelChange, kPacketOpen, kPlaying, kStates };

bool PanelOpen(const char* name) {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), name) != open.end();
}

// The state the game is in; kStates before the game screen is up.
State StateNow() {
  const MazeGameManager* maze = gameRoot::inst ? gameRoot::inst->mazeGame : nullptr;
  if (!maze || !PanelOpen("gameUI")) return kStates;
  if (PanelOpen("packetUI")) return kPacketOpen;
  if (maze->isMove) return kRolling;
  if (maze->isFinishGame) return kLevelChange;
  return kIdle;
}

int LevelsToPlay() {
  const char* env = std::getenv("BENCH_LEVELS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 20;
}

// One session, played once and shared by the rows: frame times in nanoseconds per state.
struct Session {
  std::array<std::vector<double>, kStates> frames;
  std::string error;

  Session() {
    const fs::path base = fs::temp_directory_path() / "rollpaint-bench-gameframe";
    fs::remove_all(base);
    services::ServicesServer server(HeadlessServicesOptions((base / "services").string()));
    if (!server.Start()) {
      error = "the stand-in services did not start";
      return;
    }
    {
      engine::App app(engine::AppOptions{.persistentDir = (base / "device").string()});
      PointGameAtServices(app, server.BaseUrl());
      // As in the desktop game: the journals that only tests read are not kept.
      bridge::java::JavaEnv::Get().SetRecording(false);
      app.Audio().SetRecording(false);
      LaunchGame(app);
      const int levels = LevelsToPlay();
      desktop::AutoPlayer& player = desktop::AutoPlayer::Install(app, levels);
      player.printStages = false;
      engine::HeadlessPacer pacer(app);
      const int64_t cap = 60 * 60 * 2 * static_cast<int64_t>(levels + 1);
      for (int64_t i = 0; i < cap && !app.QuitRequested(); ++i) {
        // The frame that sets the game screen up is the start-up's, not one of play.
        const bool playing = StateNow() != kStates;
        pacer.Step(1.f / 60);
        const State state = StateNow();
        if (!playing || state == kStates) continue;
        const double ns = static_cast<double>(pacer.LastFrameWork().count());
        frames[state].push_back(ns);
        frames[kPlaying].push_back(ns);
      }
      if (player.failed || player.levelsWon < levels) error = "the demo did not play its levels";
    }
    server.Stop();
    fs::remove_all(base);
  }
};

const Session& Played() {
  static const Session session;
  return session;
}

double Percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

void BM_GameScreenFrame(benchmark::State& state, State which) {
  const Session& session = Played();
  if (!session.error.empty()) {
    state.SkipWithError(session.error.c_str());
    return;
  }
  const std::vector<double>& ns = session.frames[which];
  if (ns.empty()) {
    state.SkipWithError("no frame in this state");
    return;
  }
  double sum = 0;
  for (double v : ns) sum += v;
  const double mean = sum / static_cast<double>(ns.size());
  for (auto _ : state) state.SetIterationTime(mean * 1e-9);
  state.counters["frames"] = static_cast<double>(ns.size());
  state.counters["p50_us"] = Percentile(ns, 0.50) / 1e3;
  state.counters["p99_us"] = Percentile(ns, 0.99) / 1e3;
  state.counters["max_us"] = *std::max_element(ns.begin(), ns.end()) / 1e3;
}
const bool kRegistered = [] {
  const std::pair<const char*, State> rows[] = {{"idle", kIdle},
                                                {"rolling", kRolling},
                                                {"level_change", kLevelChange},
                                                {"packet_open", kPacketOpen},
                                                {"playing", kPlaying}};
  for (const auto& [name, which] : rows) {
    benchmark::RegisterBenchmark((std::string("BM_GameScreenFrame/") + name).c_str(),
                                 BM_GameScreenFrame, which)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
