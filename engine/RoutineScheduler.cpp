/*
 * Owns the started routines and resumes those whose wait is over. Stopping only marks an entry;
 * Sweep destroys the marked ones, and only when depth_ is 0, so no coroutine frame is freed while
 * it may be running. This lets a routine start or stop others, or itself, from its own body.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>

namespace engine {

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

namespace {
// Follows the chain of awaited routines to the innermost one, which holds the current wait and is
// the one to resume.
Routine::Handle Leaf(Routine::Handle h) {
  while (h && h.promise().inner) h = h.promise().inner;
  return h;
}
}  // namespace

RoutineId RoutineScheduler::Start(Component* host, Routine routine, uint64_t, double) {
  if (!routine.Valid()) return {};
  const uint64_t id = nextId_++;
  auto entry = std::make_unique<Entry>(Entry{id, host, std::move(routine)});
  Entry* e = entry.get();
  entries_.push_back(std::move(entry));
  ++depth_;
  // Runs the body up to its first wait. The body may start more routines and make entries_
  // reallocate, but e stays valid because each entry has its own allocation.
  e->routine.GetHandle().resume();
  --depth_;
  if (e->routine.Done()) e->stopped = true;
  // A routine that ended at once is swept here: e may be gone after this.
  if (depth_ == 0) Sweep();
  return RoutineId(id);
}

bool RoutineScheduler::Ready(const Routine& r, uint64_t frame, double now) {
  auto leaf = Leaf(r.GetHandle());
  const RoutineWait& w = leaf.promise().wait;
  // A wait begun in frame 7 is first looked at in frame 8, even WaitSeconds(0).
  if (frame <= w.frame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
      return true;
    case RoutineWait::Kind::Until:
      return now >= w.until;
    case RoutineWait::Kind::Predicate:
      return !w.predicate || w.predicate();
  }
  return true;
}

void RoutineScheduler::Tick(uint64_t frame, double now) {
  ++depth_;
  // Routines started during this tick are appended and wait for a later frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->stopped || e->routine.Done()) continue;
    if (!Ready(e->routine, frame, now)) continue;
    // When the innermost routine finishes here, its final suspend passes control straight to the
    // routine awaiting it, within this same resume.
    Leaf(e->routine.GetHandle()).resume();
    if (e->routine.Done()) e->stopped = true;
  }
  --depth_;
  if (depth_ == 0) Sweep();
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id.Value()) e->stopped = true;
  if (depth_ == 0) Sweep();
}

void RoutineScheduler::StopAll(const Component* host) {
  for (auto& e : entries_)
    if (e->host == host) e->stopped = true;
  if (depth_ == 0) Sweep();
}

void RoutineScheduler::Clear() {
  for (auto& e : entries_) e->stopped = true;
  if (depth_ == 0) Sweep();
}

size_t RoutineScheduler::Count(const Component* host) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](auto& e) {
    return !e->stopped && (!host || e->host == host);
  }));
}

void RoutineScheduler::Sweep() {
  // Destroying a frame may stop further routines through its destructors; repeat until calm.
  while (true) {
    auto live = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](auto& e) { return !e->stopped; });
    if (live == entries_.end()) return;
    // The dead entries leave entries_ before they are destroyed, so destructors that call back
    // find a consistent list. The raised depth_ keeps such calls from sweeping again inside this
    // one; what they mark is taken by the next pass.
    std::vector<std::unique_ptr<Entry>> dead(std::make_move_iterator(live),
                                             std::make_move_iterator(entries_.end()));
    entries_.erase(live, entries_.end());
    ++depth_;
    dead.clear();
    --depth_;
  }
}

}  // namespace engine
