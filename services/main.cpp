// rollpaint-services: the stand-in outside services as a program of their own.
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "services/ServicesServer.h"

int main(int argc, char** argv) {
  CLI::App app{"rollpaint stand-in services: game server, CDN, anti-addiction, WeChat, ad network"};
  services::ServicesOptions options;
  app.add_option("--host", options.host, "address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "port, 0 picks a free one")->capture_default_str();
  app.add_option("--data", options.dataDir, "folder of the database")->required();
  app.add_option("--settings", options.settingsFile,
                 "the services' settings file (default: packaged data/services/settings.json)");
  app.add_option("--cdn", options.cdnDir, "folder served as the CDN (default: packaged data/cdn)");
  app.add_option("--io-threads", options.ioThreads, "I/O threads (0: by the machine's cores)");
  app.add_option("--workers", options.workerThreads, "worker threads (0: by the machine's cores)");
  app.add_option("--server-clock-offset", options.clockOffsetSeconds,
                 "testing aid: run the services' clock SECONDS ahead (negative: behind); 86400 is "
                 "the next server day");
  CLI11_PARSE(app, argc, argv);

  // Every keep-alive connection holds a descriptor: allow as many as the system lets us.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Block the stop signals before any thread starts, so only the wait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  services::ServicesServer server(options);
  if (!server.Start()) return 1;
  std::cout << "listening on " << server.BaseUrl() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  spdlog::info("services: stopping on signal {}", received);
  server.Stop();
  return 0;
}
