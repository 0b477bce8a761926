// The offscreen renderer (SDL's software renderer, the one screenshots use and a window without
// a GPU gets) drawing the game while the demo plays it: the whole main scene against the
// stand-in services, the board, the ball and its trail, the interface with its texts. Between
// two timed frames the game steps one frame untimed, so every frame draws what the game shows
// then. Each row reports the frame's mean time, its p50, p99 and max, and, measured in the same
// iterations, the floor of one full-screen copy of a frame buffer of that size (an SDL blit):
// blit_ms and the ratio of the mean frame to it. BM_OffscreenFrame draws as the game does (only
// what changed); BM_OffscreenWholeFrame draws the whole picture every frame, the worst case.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "bridge/java/JavaEnv.h"
#include "desktop/AutoPlayer.h"
#include "engine/App.h"
#include "engine/HeadlessPacer.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "game/app/GameScenes.h"
#include "game/app/gameRoot.h"
#include "game/maze/MazeGameManager.h"
#include "services/ServicesServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game, signed in and playing, shared by the rows.
struct Game {
  fs::path base = fs::temp_directory_path() / "rollpaint-bench-offscreen";
  std::unique_ptr<services::ServicesServer> server;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<engine::HeadlessPacer> pacer;
  std::string error;

  Game() {
    fs::remove_all(base);
    server = std::make_unique<services::ServicesServer>(
        HeadlessServicesOptions((base / "services").string()));
    if (!server->Start()) {
      error = "the stand-in services did not start";
      return;
    }
    app = std::make_unique<engine::App>(engine::AppOptions{
        .persistentDir = (base / "device").string(), .screenWidth = 1080, .screenHeight = 1920});
    PointGameAtServices(*app, server->BaseUrl());
    bridge::java::JavaEnv::Get().SetRecording(false);
    app->Audio().SetRecording(false);
    engine::sdl::SdlTextMeasurer::Install(*app);
    LaunchGame(*app);
    desktop::AutoPlayer& player = desktop::AutoPlayer::Install(*app, 1000);
    player.printStages = false;
    pacer = std::make_unique<engine::HeadlessPacer>(*app);
    // Until the first level takes swipes.
    for (int i = 0; i < 60 * 60 && !Playing(); ++i) pacer->Step(1.f / 60);
    if (!Playing()) error = "the game did not reach a level";
  }
  ~Game() {
    pacer.reset();
    app.reset();
    if (server) server->Stop();
    fs::remove_all(base);
  }

  bool Playing() const {
    const MazeGameManager* maze = gameRoot::inst ? gameRoot::inst->mazeGame : nullptr;
    return maze && !maze->isFinishGame;
  }
};

Game& Played() {
  static Game game;
  return game;
}

void DrawFrames(benchmark::State& state, bool whole) {
  Game& game = Played();
  if (!game.error.empty()) {
    state.SkipWithError(game.error.c_str());
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(w, h, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  const int gameW = game.app->ScreenWidth(), gameH = game.app->ScreenHeight();
  double frameSeconds = 0, blitSeconds = 0;
  std::vector<double> frames;
  for (auto _ : state) {
    game.pacer->Step(1.f / 60);
    if (whole) renderer->DrawWholeNextFrame();
    // The scene is laid out for the App's screen; draw it at the output's size.
    game.app->SetScreenSize(w, h);
    const Clock::time_point t0 = Clock::now();
    renderer->Render(*game.app);
    SDL_RenderFlush(renderer->NativeRenderer());
    const Clock::time_point t1 = Clock::now();
    game.app->SetScreenSize(gameW, gameH);
    SDL_BlitSurface(from, nullptr, to, nullptr);
    const Clock::time_point t2 = Clock::now();
    const double frame = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(frame);
    frameSeconds += frame;
    blitSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames.push_back(frame);
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  auto at = [&](double p) {
    return frames[std::min(frames.size() - 1,
                           static_cast<size_t>(p * static_cast<double>(frames.size() - 1) + 0.5))] *
           1e3;
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = frames.back() * 1e3;
  state.counters["blit_ms"] = blitSeconds / static_cast<double>(frames.size()) * 1e3;
  state.counters["ratio"] = blitSeconds > 0 ? frameSeconds / blitSeconds : 0;
}

void BM_OffscreenFrame(benchmark::State& state) {
  DrawFrames(state, false);
}
void BM_OffscreenWholeFrame(benchmark::State& state) {
  DrawFrames(state, true);
}
const bool kRegistered = [] {
  for (auto* bench :
       {benchmark::RegisterBenchmark("BM_OffscreenFrame", BM_OffscreenFrame),
        benchmark::RegisterBenchmark("BM_OffscreenWholeFrame", BM_OffscreenWholeFrame)})
    bench->Args({540, 960})
        ->Args({1080, 1920})
        ->UseManualTime()
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
