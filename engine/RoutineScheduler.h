// Keeps the started routines and resumes each one when what it waits for has come.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first wait, then keeps it (unless it already finished).
  RoutineId Start(Component* host, Routine routine, uint64_t frame, double now);
  // Resumes every routine whose wait is over.
  void Tick(uint64_t frame, double now);
  void Stop(RoutineId id);
  void StopAll(const Component* host);
  void Clear();
  // Running routines, optionally only those of one host.
  size_t Count(const Component* host = nullptr) const;

 private:
  struct Entry {
    uint64_t id;
    Component* host;
    Routine routine;
    bool stopped = false;
  };
  static bool Ready(const Routine& r, uint64_t frame, double now);
  void Sweep();

  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;  // > 0 while a routine is being resumed: frames are destroyed only afterwards
};

}  // namespace engine
