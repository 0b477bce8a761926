// Signed GETs of the request layer against the stand-in services on loopback, issued from the
// frame loop with up to 50 in flight: the time for 1000 of them, and the main thread's time per
// frame while 50 are in flight.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <openssl/hmac.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/App.h"
#include "game/analytics/CAnalytics.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "services/ServicesServer.h"
#include "support/WechatCodeMaker.h"

namespace {

struct World {
  World() {
    auto base = std::filesystem::temp_directory_path() / "rollpaint-bench-requests";
    std::filesystem::remove_all(base);
    services = std::make_unique<services::ServicesServer>(
        services::ServicesOptions{.dataDir = (base / "services").string()});
    services->Start();
    app =
        std::make_unique<engine::App>(engine::AppOptions{.persistentDir = (base / "app").string()});
    app->OverrideSetting("formalUrl", services->BaseUrl());
    engine::Object* root = app->CreateObject("gameRoot");
    root->AddComponent<XMLRoot>();
    root->AddComponent<CAnalytics>();
    root->AddComponent<NetworkManager>().InitNetworkManager();
    configJson::Use(&config);
    web = &root->AddComponent<CWebRequest>();
    root->AddComponent<DB>().initDB();
    bool done = false;
    const std::string code = testing_support::WechatCodeFor(*app, services->BaseUrl(), "bench");
    web->StartRoutine(web->PostQueue({{"code", code}}, "/login",
                                     [&](int32_t, const std::string&, const nlohmann::json&,
                                         const nlohmann::json&) { done = true; }));
    while (!done) app->Step(1.f / 60);
  }
  ~World() {
    app.reset();
    services.reset();
  }
  configJson config;
  std::unique_ptr<services::ServicesServer> services;
  std::unique_ptr<engine::App> app;
  CWebRequest* web = nullptr;
};

void BM_ThousandSignedGets(benchmark::State& state) {
  World w;
  long replays = 0;
  for (auto _ : state) {
    int issued = 0, finished = 0, inFlight = 0, failed = 0;
    while (finished < 1000) {
      while (inFlight < 50 && issued < 1000) {
        ++issued;
        ++inFlight;
        w.web->StartRoutine(w.web->GetQueue(
            nullptr, "/account/info",
            [&](int32_t s, const std::string&, const nlohmann::json&, const nlohmann::json&) {
              --inFlight;
              ++finished;
              // Two requests of one second may draw the same 6-digit nonce; the services then
              // refuse the second as a replay (4004). That is the protocol working, so count it.
              if (s == 4004)
                ++replays;
              else if (s != 6000)
                ++failed;
            }));
      }
      w.app->Step(1.f / 60);
    }
    if (failed) state.SkipWithError("some requests failed");
  }
  state.counters["replays_refused"] = static_cast<double>(replays);
}
BENCHMARK(BM_ThousandSignedGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One frame while 50 signed GETs wait for a server that has not answered yet.
void BM_FrameWithFiftyInFlight(benchmark::State& state) {
  World w;
  httplib::Server slow;
  std::atomic<bool> release{false};
  slow.Get("/account/info", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    res.set_content(R"({"code":6000,"msg":"","records":{}})", "application/json");
  });
  slow.new_task_queue = [] { return new httplib::ThreadPool(64); };
  const int port = slow.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { slow.listen_after_bind(); });
  while (!slow.is_running()) std::this_thread::yield();
  w.app->OverrideSetting("formalUrl", "http://127.0.0.1:" + std::to_string(port));
  int finished = 0;
  for (int i = 0; i < 50; ++i)
    w.web->StartRoutine(w.web->GetQueue(nullptr, "/account/info",
                                        [&](int32_t, const std::string&, const nlohmann::json&,
                                            const nlohmann::json&) { ++finished; }));
  // Let every connection open and every request go out.
  for (int i = 0; i < 30; ++i) {
    w.app->Step(1.f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (auto _ : state) w.app->Step(1.f / 60);
  state.counters["in_flight"] = static_cast<double>(w.app->Http().InFlight());
  release = true;
  while (finished < 50) w.app->Step(1.f / 60);
  slow.stop();
  serving.join();
}
BENCHMARK(BM_FrameWithFiftyInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
