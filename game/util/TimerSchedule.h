// Delayed work on a host component: Schedule runs a task once after a delay of game time on
// the host's routines; Cancel stops everything running on the most recent host.
#pragma once

#include <functional>

namespace engine {
class App;
class Component;
}  // namespace engine

namespace com::vemora::toolbox {

class TimerSchedule {
 public:
  // The current host, or null.
  static engine::Component* behaviour;

  // Makes host the current host and starts on it a routine that runs task once after delay
  // seconds of game time. A task whose host is destroyed first never runs.
  static void Schedule(engine::Component* host, float delay, std::function<void()> task);
  // Stops every routine of the current host (its own ones too) and clears the host.
  static void Cancel();

 private:
  static engine::App* registeredApp;
};

}  // namespace com::vemora::toolbox
