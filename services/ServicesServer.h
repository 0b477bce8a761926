// The stand-in outside services in one HTTP server on a loopback port: the game server, the CDN
// documents, the anti-addiction service and the WeChat code exchange. Used by rollpaint-services
// and embedded by the desktop game.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace services {

struct ServicesOptions {
  std::string host = "127.0.0.1";
  int port = 0;              // 0 = pick a free port
  std::string dataDir;       // SQLite database and state live here
  std::string settingsFile;  // data/settings.json; empty = the packaged one
  std::string cdnDir;        // folder served as the CDN; empty = <packaged data>/cdn
  // The services' "now"; empty = the system clock. Tests move it to another day or minute.
  std::function<std::chrono::system_clock::time_point()> clock;
};

class ServicesServer {
 public:
  explicit ServicesServer(ServicesOptions options);
  ~ServicesServer();  // stops
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds and serves on its own threads; false (and a log line) on failure.
  bool Start();
  void Stop();
  int Port() const;
  // "http://127.0.0.1:PORT"; the game server, the CDN ("/zh_android/game.json") and
  // "/anti/identity/check" all live under it.
  std::string BaseUrl() const;

 private:
  struct Impl;
  ServicesOptions options_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace services
