// One frame of an App holding 1000 objects (each with a component), 100 running routines and
// 100 running tweens.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/App.h"

namespace {

struct Spinner : engine::Component {
  float angle = 0;
  void Update() override { angle += GetApp().DeltaTime(); }
};

engine::Routine Ticker(int& counter) {
  while (true) {
    co_await engine::NextFrame();
    ++counter;
  }
}

void BM_Frame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "rollpaint-bench-frame";
  engine::App app({.persistentDir = dir.string()});
  engine::Object* root = app.CreateObject("root");
  std::vector<engine::Object*> objects;
  for (int i = 0; i < 1000; ++i) {
    engine::Object* o = root->CreateChild("o" + std::to_string(i));
    o->AddComponent<Spinner>();
    objects.push_back(o);
  }
  int counter = 0;
  auto& host = root->AddComponent<Spinner>();
  for (int i = 0; i < 100; ++i) host.StartRoutine(Ticker(counter));
  // Tweens long enough to keep running for the whole measurement.
  for (int i = 0; i < 100; ++i) engine::tw::MoveWorld(*objects[i], {1, 0, 1}, 1e9f);
  app.Step(1.f / 60);
  for (auto _ : state) {
    app.Step(1.f / 60);
  }
  benchmark::DoNotOptimize(counter);
  state.counters["routines"] = static_cast<double>(app.Routines().Count());
  state.counters["tweens"] = static_cast<double>(app.Tweens().Count());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
