// The services' fault mode, for tests alone: per endpoint path, a fault that takes the place of
// the endpoint's answer (no answer at all, a late one, HTTP 500, bytes that are no envelope, or a
// success whose records have the wrong shape). Only a program that embeds the services and hands
// one to ServicesOptions::faults turns it on; no settings file or command line reaches it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "services/ApiReply.h"

namespace services {

class FaultInjector {
 public:
  enum class Fault {
    kNone,
    kRefuse,       // the connection closed without an answer
    kDelay,        // the real answer, but only after Delay()
    kServerError,  // HTTP 500 with an error envelope
    kGarbage,      // HTTP 200 whose body is no JSON
    kWrongShape,   // a success envelope whose records fit no record
  };

  // A delayed answer waits this long: more than any time-out of the game's own requests.
  explicit FaultInjector(std::chrono::milliseconds delay = std::chrono::seconds(6));

  // The fault of an endpoint ("/account/info", "/zh_android/game.json"), until lifted.
  void Set(const std::string& path, Fault fault);
  void Lift(const std::string& path);
  // Lifts every fault; delayed answers waiting now go at once.
  void LiftAll();
  Fault Of(const std::string& path) const;
  std::chrono::milliseconds Delay() const { return delay_; }

  // Holds the calling thread (a worker, never an I/O thread) for the delay, or until the
  // endpoint's delay is lifted.
  void WaitOutDelay(const std::string& path);
  // "Refused", "Delayed", ...: the fault's name for logs and test names.
  static const char* NameOf(Fault fault);
  // What answers in place of the endpoint for a fault other than kNone and kDelay.
  static ApiReply Answer(Fault fault);

 private:
  const std::chrono::milliseconds delay_;
  mutable std::mutex mutex_;
  std::condition_variable lifted_;
  std::map<std::string, Fault> faults_;
};

}  // namespace services
