#include "services/ServicesServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "services/AntiAddictionApi.h"
#include "services/ApiRouter.h"
#include "services/CdnFiles.h"
#include "services/GameApi.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"
#include "services/SqliteStorage.h"

namespace services {
namespace {

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kWorkerThreads = 64;

void WriteReply(const ApiReply& reply, httplib::Response& res) {
  res.status = reply.httpStatus;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.Body(), "application/json;charset=utf-8");
}

}  // namespace

struct ServicesServer::Impl {
  Impl(ServicesSettings s, const ServicesOptions& options, std::unique_ptr<SqliteStorage> db)
      : settings(std::move(s)),
        clock(options.clock, settings.utcOffsetMinutes),
        storage(std::move(db)),
        router(*storage, settings, clock),
        gameApi(*storage, settings, clock),
        antiAddictionApi(settings, clock),
        cdn(options.cdnDir.empty() ? std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/cdn"
                                   : options.cdnDir) {
    gameApi.Register(router);
    antiAddictionApi.Register(router);
  }

  ServicesSettings settings;
  ServerClock clock;
  std::unique_ptr<SqliteStorage> storage;
  ApiRouter router;
  GameApi gameApi;
  AntiAddictionApi antiAddictionApi;
  CdnFiles cdn;
  httplib::Server http;
  std::thread thread;
};

ServicesServer::ServicesServer(ServicesOptions options) : options_(std::move(options)) {}

ServicesServer::~ServicesServer() {
  Stop();
}

bool ServicesServer::Start() {
  if (impl_) return true;
  const std::string settingsFile = options_.settingsFile.empty()
                                       ? std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/settings.json"
                                       : options_.settingsFile;
  std::string error;
  auto settings = ServicesSettings::Load(settingsFile, error);
  if (!settings) {
    spdlog::error("services: {}", error);
    return false;
  }
  if (options_.dataDir.empty()) {
    spdlog::error("services: no data folder given");
    return false;
  }
  std::unique_ptr<SqliteStorage> storage;
  try {
    std::filesystem::create_directories(options_.dataDir);
    storage = std::make_unique<SqliteStorage>(options_.dataDir + "/services.sqlite3");
  } catch (const std::exception& e) {
    spdlog::error("services: cannot open the database in {}: {}", options_.dataDir, e.what());
    return false;
  }
  auto impl = std::make_unique<Impl>(std::move(*settings), options_, std::move(storage));
  Impl* self = impl.get();
  httplib::Server& http = impl->http;
  // httplib takes ownership of the task queue it is handed.
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(2);
  http.set_tcp_nodelay(true);

  http.Get(R"(/[a-z]{2}_[a-z]+/[A-Za-z0-9_\-]+\.json)",
           [self](const httplib::Request& req, httplib::Response& res) {
             if (auto text = self->cdn.Read(req.path)) {
               res.set_content(*text, "application/json;charset=utf-8");
             } else {
               WriteReply(ApiReply::Error(ApiCode::kNotFound, "文件不存在", 404), res);
             }
           });
  auto dispatch = [self](const httplib::Request& req, httplib::Response& res) {
    WriteReply(self->router.Dispatch(req), res);
  };
  http.Get(".*", dispatch);
  http.Post(".*", dispatch);
  http.Put(".*", dispatch);
  http.Patch(".*", dispatch);
  http.Delete(".*", dispatch);
  http.Options(".*", dispatch);
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    int code = res.status == 413   ? ApiCode::kTooLarge
               : res.status == 404 ? ApiCode::kNotFound
                                   : ApiCode::kBadRequest;
    WriteReply(ApiReply::Error(code, res.status == 413 ? "请求内容过大" : "请求无效", res.status),
               res);
  });
  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        WriteReply(ApiReply::Error(ApiCode::kServerError, "服务器繁忙,请稍后再试", 500), res);
      });
  http.set_post_routing_handler([self](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", ServerClock::HttpDate(self->clock.NowSeconds()));
  });

  int port = options_.port == 0
                 ? http.bind_to_any_port(options_.host)
                 : (http.bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) {
    spdlog::error("services: cannot listen on {}:{}", options_.host, options_.port);
    return false;
  }
  port_ = port;
  impl->thread = std::thread([self] { self->http.listen_after_bind(); });
  // stop() only reaches a server that has entered its accept loop, so wait for that here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!http.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  impl_ = std::move(impl);
  if (!impl_->http.is_running()) {
    spdlog::error("services: the server did not start");
    Stop();
    return false;
  }
  return true;
}

void ServicesServer::Stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
}

int ServicesServer::Port() const {
  return port_;
}

std::string ServicesServer::BaseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

}  // namespace services
