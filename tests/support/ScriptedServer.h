// A small HTTP server on a free loopback port whose handlers each test scripts.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace testing_support {

class ScriptedServer {
 public:
  ScriptedServer() = default;
  ~ScriptedServer() { Stop(); }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  httplib::Server& Routes() { return server_; }

  // Binds a free port and serves on a thread of its own, one request per connection: a reused
  // connection can stall a reply for seconds, and stopping would wait out a kept-alive one.
  void Start() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testing_support
