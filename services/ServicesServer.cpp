#include "services/ServicesServer.h"

#include <sched.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "services/AdNetworkApi.h"
#include "services/AntiAddictionApi.h"
#include "services/ApiRouter.h"
#include "services/CdnFiles.h"
#include "services/GameApi.h"
#include "services/OperatorConsole.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"
#include "services/WechatServiceApi.h"

namespace services {
namespace {

// "/zh_android/game.json": the shape of a CDN document's path.
bool IsCdnPath(const std::string& path) {
  return path.size() > 6 && std::count(path.begin(), path.end(), '/') == 2 &&
         path.compare(path.size() - 5, 5, ".json") == 0;
}

// The cores this process may run on (a process pinned to a few has those few).
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

struct ServicesServer::Impl {
  Impl(ServicesSettings s, const ServicesOptions& options, std::unique_ptr<Storage> db)
      : settings(std::move(s)),
        clock(options.clock, settings.utcOffsetMinutes,
              std::chrono::seconds(options.clockOffsetSeconds)),
        storage(std::move(db)),
        router(*storage, settings, clock),
        gameApi(*storage, settings, clock),
        antiAddictionApi(settings, clock),
        wechatApi(*storage, settings),
        adNetworkApi(*storage, settings, options.seed),
        cdnDir(options.cdnDir.empty() ? std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/cdn"
                                      : options.cdnDir),
        cdn(cdnDir),
        faults(options.faults) {
    gameApi.Register(router);
    antiAddictionApi.Register(router);
    wechatApi.Register(router);
    adNetworkApi.Register(router);
  }

  // Runs on an I/O thread.
  void Answer(ApiRequest request, ApiExchange exchange) {
    if (faults) {
      const FaultInjector::Fault fault = faults->Of(request.path);
      if (fault == FaultInjector::Fault::kDelay) {
        // The wait holds a worker, never the I/O thread; the answer is then made as ever.
        auto held = std::make_shared<std::pair<ApiRequest, ApiExchange>>(std::move(request),
                                                                         std::move(exchange));
        return held->second.offload([this, held] {
          faults->WaitOutDelay(held->first.path);
          held->second.resume([this, held] { Serve(std::move(held->first), held->second); });
        });
      }
      if (fault != FaultInjector::Fault::kNone)
        return exchange.respond(FaultInjector::Answer(fault));
    }
    Serve(std::move(request), std::move(exchange));
  }

  void Serve(ApiRequest request, ApiExchange exchange) {
    if ((request.method == "GET" || request.method == "HEAD") && IsCdnPath(request.path)) {
      auto text = cdn.Read(request.path);
      return exchange.respond(text ? ApiReply::File(std::move(*text))
                                   : ApiReply::Error(ApiCode::kNotFound, "文件不存在", 404));
    }
    router.Dispatch(std::move(request), std::move(exchange));
  }

  ServicesSettings settings;
  ServerClock clock;
  std::unique_ptr<Storage> storage;
  ApiRouter router;
  GameApi gameApi;
  AntiAddictionApi antiAddictionApi;
  WechatServiceApi wechatApi;
  AdNetworkApi adNetworkApi;
  std::string cdnDir;
  CdnFiles cdn;
  std::unique_ptr<OperatorConsole> console;
  std::shared_ptr<FaultInjector> faults;
  // Last, so it stops (and its workers let go of the members above) first.
  std::unique_ptr<HttpFront> front;
};

ServicesServer::ServicesServer(ServicesOptions options) : options_(std::move(options)) {}

ServicesServer::~ServicesServer() {
  Stop();
}

bool ServicesServer::Start() {
  if (impl_) return true;
  const std::string settingsFile =
      options_.settingsFile.empty()
          ? std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json"
          : options_.settingsFile;
  std::string error;
  auto settings = ServicesSettings::Load(settingsFile, error);
  if (!settings) {
    spdlog::error("services: {}", error);
    return false;
  }
  if (options_.adMinWatchSeconds) settings->adMinWatchSeconds = *options_.adMinWatchSeconds;
  if (options_.secondsPerLevel) settings->secondsPerLevel = *options_.secondsPerLevel;
  const std::string database = options_.database.empty() ? settings->database : options_.database;
  std::unique_ptr<Storage> storage;
  try {
    storage = Storage::Open(database, options_.dataDir);
  } catch (const std::exception& e) {
    spdlog::error("services: cannot open the database: {}", e.what());
    return false;
  }
  auto impl = std::make_unique<Impl>(std::move(*settings), options_, std::move(storage));
  Impl* self = impl.get();
  // On SQLite the I/O threads also answer the reads: two of three cores then; on a database
  // server the workers wait for it, and the I/O threads only carry the connections.
  const int ioThreads = options_.ioThreads > 0       ? options_.ioThreads
                        : impl->storage->ReadsWait() ? std::clamp(Cores() / 2, 1, 8)
                                                     : std::clamp(Cores() * 2 / 3, 1, 16);
  // Workers on a database server mostly wait for its answers, so they are counted by the
  // requests a process has under way, not by its cores: with eight a core, a process on one
  // core had its players queue for eight workers while the core was half idle.
  const int workers = options_.workerThreads > 0   ? options_.workerThreads
                      : impl->storage->ReadsWait() ? std::max(64, 8 * Cores())
                                                   : std::max(4, Cores());
  impl->front = std::make_unique<HttpFront>(
      [self](ApiRequest request, ApiExchange exchange) {
        self->Answer(std::move(request), std::move(exchange));
      },
      [self] {
        // Formatted once a second on each I/O thread.
        thread_local long long second = -1;
        thread_local std::string text;
        const long long now = self->clock.NowSeconds();
        if (now != second) {
          second = now;
          text = ServerClock::HttpDate(now);
        }
        return text;
      },
      options_.limits, ioThreads, workers);
  impl->front->SetBurstScope(
      [self]() -> std::shared_ptr<void> { return self->storage->GroupReads(); });
  if (!impl->front->Listen(options_.host, options_.port, error)) {
    spdlog::error("services: cannot listen on {}:{}: {}", options_.host, options_.port, error);
    return false;
  }
  port_ = impl->front->Port();
  if (options_.consolePort >= 0) {
    impl->console = std::make_unique<OperatorConsole>(*impl->storage, impl->settings, impl->clock,
                                                      impl->cdnDir, options_.configCheck);
    if (!impl->console->Start(impl->settings.consoleHost, options_.consolePort, error)) {
      spdlog::error("services: operator console: {}", error);
      return false;
    }
    if (impl->settings.consoleOperators.empty()) {
      spdlog::warn("services: the operator console has no operators (console.operators)");
    }
  }
  impl->front->Start();
  impl_ = std::move(impl);
  return true;
}

void ServicesServer::Stop() {
  if (!impl_) return;
  // Answers held back by the fault mode go now, so that stopping waits for none of them.
  if (impl_->faults) impl_->faults->LiftAll();
  if (impl_->console) impl_->console->Stop();
  impl_->front->Stop();
  // The store answers what it still holds while the front can take the answers.
  impl_->storage.reset();
  impl_.reset();
}

int ServicesServer::Port() const {
  return port_;
}

std::string ServicesServer::BaseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

std::string ServicesServer::ConsoleUrl() const {
  if (!impl_ || !impl_->console) return "";
  return "http://" + impl_->settings.consoleHost + ":" + std::to_string(impl_->console->Port());
}

std::size_t ServicesServer::Connections() const {
  return impl_ ? impl_->front->Connections() : 0;
}

}  // namespace services
