// The operator console's sign-ins: sessions by a random cookie token (kept as its SHA-256), each
// with its own CSRF token, ending after a spell of no use; and the throttle of failed sign-ins.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace services {

struct ConsoleSession {
  std::string operatorName;
  std::string csrf;
  long long lastUse = 0;
};

class ConsoleSessions {
 public:
  static constexpr long long kIdleSeconds = 30 * 60;
  // After this many failed sign-ins of one address or one name within the window, sign-in is
  // refused for them until the window has passed since the last failure.
  static constexpr int kMaxFailures = 5;
  static constexpr long long kFailureWindowSeconds = 5 * 60;
  static constexpr std::size_t kForgetPastFailuresAt = 4096;

  explicit ConsoleSessions(std::function<long long()> nowSeconds);

  // A new session of the operator; returns its cookie token.
  std::string Open(const std::string& operatorName);
  std::optional<ConsoleSession> Find(const std::string& token);
  void Close(const std::string& token);

  bool SignInAllowed(const std::string& key);
  void SignInFailed(const std::string& key);
  void SignInSucceeded(const std::string& key);

 private:
  struct Failures {
    int count = 0;
    long long last = 0;
  };
  std::function<long long()> now_;
  std::mutex mutex_;
  std::map<std::string, ConsoleSession> sessions_;  // by token hash
  std::map<std::string, Failures> failures_;
};

}  // namespace services
