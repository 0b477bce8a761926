/*
 * Keeps sessions and failed sign-in counts in two maps under one mutex, with the time taken from
 * the injected clock. Open returns the token but stores its hash, so Find and Close hash their
 * argument to reach the entry. The caller asks SignInAllowed first and reports the result through
 * SignInFailed or SignInSucceeded, using the same key.
 */
#include "services/ConsoleSessions.h"

#include "services/Crypto.h"

namespace services {

ConsoleSessions::ConsoleSessions(std::function<long long()> nowSeconds)
    : now_(std::move(nowSeconds)) {}

std::string ConsoleSessions::Open(const std::string& operatorName) {
  const std::string token = Crypto::RandomHex(32);
  std::lock_guard lock(mutex_);
  const long long now = now_();
  // Sessions past their time go as new ones come.
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    it = now - it->second.lastUse > kIdleSeconds ? sessions_.erase(it) : std::next(it);
  }
  sessions_[Crypto::Sha256Hex(token)] = ConsoleSession{operatorName, Crypto::RandomHex(32), now};
  return token;
}

std::optional<ConsoleSession> ConsoleSessions::Find(const std::string& token) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(Crypto::Sha256Hex(token));
  if (it == sessions_.end()) return std::nullopt;
  const long long now = now_();
  if (now - it->second.lastUse > kIdleSeconds) {
    sessions_.erase(it);
    return std::nullopt;
  }
  // Each successful lookup restarts the idle time; the caller gets a copy, so changing it does not
  // touch the stored session.
  it->second.lastUse = now;
  return it->second;
}

void ConsoleSessions::Close(const std::string& token) {
  std::lock_guard lock(mutex_);
  sessions_.erase(Crypto::Sha256Hex(token));
}

bool ConsoleSessions::SignInAllowed(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return true;
  // The window runs from the last failure: a key with five failures is refused until more than 300
  // seconds have passed since the fifth.
  if (now_() - it->second.last > kFailureWindowSeconds) {
    failures_.erase(it);
    return true;
  }
  return it->second.count < kMaxFailures;
}

void ConsoleSessions::SignInFailed(const std::string& key) {
  std::lock_guard lock(mutex_);
  const long long now = now_();
  // Failures past their window go once there are many (names made up by the thousand).
  if (failures_.size() >= kForgetPastFailuresAt) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      it = now - it->second.last > kFailureWindowSeconds ? failures_.erase(it) : std::next(it);
    }
  }
  Failures& f = failures_[key];
  // A new entry starts with both fields 0, and an old one past its window starts counting again
  // from 1.
  if (now - f.last > kFailureWindowSeconds) f.count = 0;
  ++f.count;
  f.last = now;
}

void ConsoleSessions::SignInSucceeded(const std::string& key) {
  std::lock_guard lock(mutex_);
  failures_.erase(key);
}

}  // namespace services
