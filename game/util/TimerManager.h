// Drives the countdown labels: on every fixed step it reads the time source (the server clock
// once start-up points it there, else the local clock) and updates each registered timer.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace com::vemora::toolbox {

class CountDownTimer;

class TimerManager : public engine::Component {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static TimerManager* instance;

  void Awake() override;
  void FixedUpdate() override;

  // Appends a timer (once: a timer already in the list keeps its place).
  void AddTimer(CountDownTimer* timer);
  void RemoveTimer(CountDownTimer* timer);

  // Registered timers in order of registration.
  std::vector<CountDownTimer*> timerList;
  // The current date-time; the local clock when empty.
  std::function<DateTime()> defaultTimeHander;
};

}  // namespace com::vemora::toolbox
