// Whether the device can reach the internet: a network interface other than loopback is up
// with an address. Tests and tools may fix the answer for one App.
#pragma once

#include <optional>

namespace engine {

class App;

class Reachability {
 public:
  enum class State { NotReachable, ReachableViaLocalAreaNetwork };

  static State Of(App& app);
  // Fixes the answer for this App; nullopt asks the system again.
  static void Override(App& app, std::optional<State> state);
  // The system's own answer.
  static State OfSystem();
};

}  // namespace engine
