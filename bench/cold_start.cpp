// A returning player's cold start, headless, against the stand-in services on loopback: from an
// empty App to the game screen (the main scene, the interface built from its resource, the
// configuration, the legacy record, the four account replies, the game screen's set-up).
// Frames step the game clock by a whole frame only while no request is out, so the loading
// view's two-second minimum costs its 120 frames but no waiting; the figure is the work and the
// loopback round trips. The resident memory of the process (game and services) is reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "engine/HttpClient.h"
#include "engine/ResidentMemory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/account/LoginUI.h"
#include "game/app/GameScenes.h"
#include "game/app/UIMain.h"
#include "services/ServicesServer.h"

namespace {

namespace fs = std::filesystem;

bool GameScreenUp() {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), "gameUI") != open.end();
}

struct Device {
  Device() {
    base = fs::temp_directory_path() / "rollpaint-bench-coldstart";
    fs::remove_all(base);
    services = std::make_unique<services::ServicesServer>(
        HeadlessServicesOptions((base / "services").string()));
    services->Start();
    // The first start signs the device in; every measured start after it is a returning one.
    auto app = Launch();
    Run(*app, [] {
      return LoginUI::inst && LoginUI::inst->loginObj &&
             LoginUI::inst->loginObj->ActiveInHierarchy();
    });
    LoginUI::inst->userProtocol->SetIsOn(true);
    LoginUI::inst->LoginBtn->onClick.Invoke();
    ok = Run(*app, GameScreenUp);
  }
  ~Device() {
    services->Stop();
    fs::remove_all(base);
  }

  std::unique_ptr<engine::App> Launch() {
    auto app = std::make_unique<engine::App>(
        engine::AppOptions{.persistentDir = (base / "device").string()});
    PointGameAtServices(*app, services->BaseUrl());
    bridge::java::JavaEnv::Get();
    LaunchGame(*app);
    return app;
  }

  // Bounded in real time: a frame is a few microseconds, so a count of frames would bound the
  // wait for a reply by how fast the frames happen to run.
  template <class Pred>
  static bool Run(engine::App& app, Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      app.Step(app.Http().InFlight() > 0 ? 1e-4f : 1.f / 60);
    }
    return done();
  }

  fs::path base;
  std::unique_ptr<services::ServicesServer> services;
  bool ok = false;
};

void BM_ColdStartToGameScreen(benchmark::State& state) {
  static Device device;
  if (!device.ok) {
    state.SkipWithError("the first start did not reach the game screen");
    return;
  }
  long peakKb = 0;
  for (auto _ : state) {
    auto app = device.Launch();
    if (!Device::Run(*app, GameScreenUp)) {
      state.SkipWithError("a returning start did not reach the game screen");
      return;
    }
    peakKb = std::max(peakKb, engine::ResidentMemoryKb());
  }
  state.counters["rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_ColdStartToGameScreen)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
