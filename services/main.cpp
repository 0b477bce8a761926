// rollpaint-services: the stand-in outside services as a program of their own.
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "game/config/configJson.h"
#include "services/PasswordHash.h"
#include "services/ServicesServer.h"

// Parses the options, then either prints one operator entry or runs the server until a stop
// signal. The exit code is 1 when no password was read or the server did not start.
int main(int argc, char** argv) {
  CLI::App app{"rollpaint stand-in services: game server, CDN, anti-addiction, WeChat, ad network"};
  services::ServicesOptions options;
  app.add_option("--host", options.host, "address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "port, 0 picks a free one")->capture_default_str();
  app.add_option("--data", options.dataDir, "folder of the SQLite database");
  app.add_option("--database", options.database,
                 "postgresql://... : a PostgreSQL database instead, which several service "
                 "processes may share (default: the settings' \"database\", else SQLite)");
  app.add_option("--settings", options.settingsFile,
                 "the services' settings file (default: packaged data/services/settings.json)");
  app.add_option("--cdn", options.cdnDir, "folder served as the CDN (default: packaged data/cdn)");
  app.add_option("--io-threads", options.ioThreads, "I/O threads (0: by the machine's cores)");
  app.add_option("--workers", options.workerThreads, "worker threads (0: by the machine's cores)");
  app.add_option("--server-clock-offset", options.clockOffsetSeconds,
                 "testing aid: run the services' clock SECONDS ahead (negative: behind); 86400 is "
                 "the next server day");
  app.add_option("--console-port", options.consolePort,
                 "serve the operator console on this port (0: a free one) of the settings' "
                 "console.host (loopback unless set); off unless given");
  std::string hashFor;
  app.add_option("--hash-password", hashFor,
                 "print a console.operators entry for the operator NAME, reading the password "
                 "from the standard input, and exit");
  // The macro itself returns from main for --help or a bad option, so the code below runs only
  // after a successful parse.
  CLI11_PARSE(app, argc, argv);

  if (!hashFor.empty()) {
    std::string password;
    // An empty line and the end of input both leave the password empty, and both are refused.
    std::getline(std::cin, password);
    if (password.empty()) {
      std::cerr << "rollpaint-services: no password on the standard input" << std::endl;
      return 1;
    }
    nlohmann::json entry{{"name", hashFor},
                         {"passwordHash", services::PasswordHash::Make(password)}};
    std::cout << entry.dump() << std::endl;
    return 0;
  }
  // The console refuses a configuration document the game's own reader would refuse.
  options.configCheck = [](const std::string& text) {
    std::string error;
    // An empty string means the document is accepted; otherwise the parser's error text is passed
    // on.
    return configJson::Parse(text, &error) ? std::string() : error;
  };

  // Every keep-alive connection holds a descriptor: allow as many as the system lets us.
  rlimit files{};
  // Raising the soft limit up to the hard one needs no privilege: 1024 with a hard limit of 4096
  // becomes 4096. If it fails, the old limit stays and startup goes on.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Block the stop signals before any thread starts, so only the wait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads started later inherit this mask. A stop signal sent during startup stays pending until
  // sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  services::ServicesServer server(options);
  if (!server.Start()) return 1;
  // Printed after Start, since port 0 leaves the choice of port until then; endl flushes, so a
  // program reading through a pipe gets the line at once.
  std::cout << "listening on " << server.BaseUrl() << std::endl;
  if (!server.ConsoleUrl().empty()) {
    std::cout << "operator console on " << server.ConsoleUrl() << std::endl;
  }

  int received = 0;
  // The signals stay blocked after this returns, so a second Ctrl-C does not cut Stop short.
  sigwait(&stopSignals, &received);
  spdlog::info("services: stopping on signal {}", received);
  server.Stop();
  return 0;
}
