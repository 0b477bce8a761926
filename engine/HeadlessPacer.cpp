#include "engine/HeadlessPacer.h"

#include <thread>

#include "engine/App.h"
#include "engine/HttpClient.h"

namespace engine {

void HeadlessPacer::Step(float dt) {
  const Clock::time_point start = Clock::now();
  app_.Step(dt);
  lastWork_ = Clock::now() - start;
  if (app_.Http().InFlight() == 0) {
    waiting_ = false;
    return;
  }
  if (!waiting_) {
    waiting_ = true;
    waitFrom_ = app_.TimeExact();
    waitSince_ = Clock::now();
  }
  const auto gameAhead = std::chrono::duration<double>(app_.TimeExact() - waitFrom_);
  const auto realSpent = Clock::now() - waitSince_;
  if (gameAhead > realSpent)
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(gameAhead - realSpent));
}

}  // namespace engine
