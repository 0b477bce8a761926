// The stand-in outside services in one HTTP server on a loopback port: the game server, the CDN
// documents, the anti-addiction service, the WeChat service and the ad network. Used by
// rollpaint-services and embedded by the desktop game.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/ConfigDocument.h"
#include "services/FaultInjector.h"
#include "services/HttpFront.h"

namespace services {

struct ServicesOptions {
  std::string host = "127.0.0.1";
  int port = 0;         // 0 = pick a free port
  std::string dataDir;  // the SQLite database lives here
  // Where the state lives instead: "postgresql://..." for a PostgreSQL database that several
  // service processes share; empty = the settings' "database", else SQLite in dataDir.
  std::string database;
  std::string settingsFile;  // the services' settings; empty = data/services/settings.json
  std::string cdnDir;        // folder served as the CDN; empty = <packaged data>/cdn
  // The services' "now"; empty = the system clock. Tests move it to another day or minute.
  std::function<std::chrono::system_clock::time_point()> clock;
  // A testing aid: the services' clock runs this many seconds ahead of that "now" (behind when
  // negative), for every service alike: 86400 is the next server day, whose piggy bank holds
  // what the day before held back, with no need to wait for midnight.
  long long clockOffsetSeconds = 0;
  // Overrides adNetwork.minWatchSeconds: a headless game's time runs ahead of the wall clock.
  std::optional<double> adMinWatchSeconds;
  // Overrides secondsPerLevel of the plausible level, for the same reason.
  std::optional<double> secondsPerLevel;
  // Fixes the ad network's eCPM draws (a seeded demo run).
  std::optional<std::uint64_t> seed;
  // The operator console's port (0 = a free one); off when negative. It listens on the
  // settings' console.host, loopback unless they say otherwise.
  int consolePort = -1;
  // How the game reads a configuration document (the console refuses what the game would);
  // without it the console checks only that the document is a JSON object.
  ConfigDocument::Check configCheck;
  // The fault mode (tests only, kept by the caller and set while the services run): the faults
  // it holds answer in place of their endpoints. Null, as everywhere else: off.
  std::shared_ptr<FaultInjector> faults;
  int ioThreads = 0;      // 0 = a few, by the machine's cores
  int workerThreads = 0;  // 0 = by the machine's cores
  HttpLimits limits;
};

class ServicesServer {
 public:
  explicit ServicesServer(ServicesOptions options);
  ~ServicesServer();  // stops
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds and serves on its own threads; false (and a log line) on failure.
  bool Start();
  // Finishes the requests under way and stops; the database stays as it is.
  void Stop();
  int Port() const;
  // "http://127.0.0.1:PORT"; every service lives under it.
  std::string BaseUrl() const;
  // "http://HOST:PORT" of the operator console; "" when it is off.
  std::string ConsoleUrl() const;
  // Connections open now.
  std::size_t Connections() const;

 private:
  struct Impl;
  ServicesOptions options_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace services
