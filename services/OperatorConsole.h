// The operator console: server-rendered HTML pages on a loopback port of their own, for the
// people who run the game: players and their accounts, the ledger and its audit, withdrawals
// under review, and the CDN's configuration document. Operators sign in with the accounts of
// the services' settings; every form carries the session's CSRF token.
#pragma once

#include <memory>
#include <string>

#include "services/ConfigDocument.h"

namespace services {

class Storage;
class ServerClock;
struct ServicesSettings;

class OperatorConsole {
 public:
  static constexpr const char* kSessionCookie = "rp_console";
  static constexpr const char* kSignInCookie = "rp_console_signin";

  OperatorConsole(Storage& storage, const ServicesSettings& settings, const ServerClock& clock,
                  const std::string& cdnDir, ConfigDocument::Check configCheck);
  ~OperatorConsole();  // stops
  OperatorConsole(const OperatorConsole&) = delete;
  OperatorConsole& operator=(const OperatorConsole&) = delete;

  // Binds host:port (0 = a free port) and serves on a thread of its own; false with the reason.
  bool Start(const std::string& host, int port, std::string& error);
  void Stop();
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
