#include "engine/HeadlessPacer.h"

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
  // A reply that comes in ends the wait: what the game waits for is there, and the next frame
  // takes it, as the next frame on a device would.
  if (gameAhead > realSpent)
    app_.Http().WaitForReply(std::chrono::duration_cast<Clock::duration>(gameAhead - realSpent));
}

}  // namespace engine
