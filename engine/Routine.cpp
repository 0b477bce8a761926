/*
 * Fills in the wait record of a suspending routine, stamped with the current App's frame and time,
 * or with 0 when there is no App. The scheduler later reads that record to decide when to resume.
 */
#include "engine/Routine.h"

#include <spdlog/spdlog.h>

#include <exception>

#include "engine/App.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type. It is logged and goes no further, so the
    // routine then ends as if it had returned.
    throw;
  } catch (const std::exception& e) {
    spdlog::error("routine ended by an exception: {}", e.what());
  } catch (...) {
    spdlog::error("routine ended by an unknown exception");
  }
}

namespace {
uint64_t CurrentFrame() {
  App* app = App::Current();
  return app ? app->FrameCount() : 0;
}
double CurrentTime() {
  App* app = App::Current();
  return app ? app->TimeExact() : 0;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = {RoutineWait::Kind::NextFrame, 0, CurrentFrame(), {}};
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = {RoutineWait::Kind::Until, CurrentTime() + seconds, CurrentFrame(), {}};
}

void WaitUntil::await_suspend(Routine::Handle h) {
  h.promise().wait = {RoutineWait::Kind::Predicate, 0, CurrentFrame(), std::move(predicate)};
}

}  // namespace engine
