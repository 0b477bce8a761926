// Steps an App without a display as fast as the machine allows, except while a request is out:
// then game time is kept from running ahead of real time, so that the game's waits for replies
// (a loading view's few seconds, say) mean what they mean on a device, however busy the machine.
#pragma once

#include <chrono>

namespace engine {

class App;

class HeadlessPacer {
 public:
  explicit HeadlessPacer(App& app) : app_(app) {}

  // One frame of dt game seconds, then, when the frames since the first request still out have
  // run ahead of the real time they took, a wait until real time has caught up or a reply is in.
  void Step(float dt);
  // Real time the last frame's own work took (the App's step, without the pacing sleep).
  std::chrono::nanoseconds LastFrameWork() const { return lastWork_; }

 private:
  using Clock = std::chrono::steady_clock;
  App& app_;
  bool waiting_ = false;
  double waitFrom_ = 0;  // game time at which the current wait for replies began
  Clock::time_point waitSince_{};
  std::chrono::nanoseconds lastWork_{0};
};

}  // namespace engine
