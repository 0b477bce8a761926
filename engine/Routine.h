// Frame-driven routines: C++20 coroutines owned by a host component and resumed by the App's
// main loop. A routine waits with co_await NextFrame(), WaitSeconds(s) (game time) or
// WaitUntil(pred), and may co_await another Routine to run it to its end.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

// What the innermost running routine is waiting for.
struct RoutineWait {
  enum class Kind { None, NextFrame, Until, Predicate };
  Kind kind = Kind::None;
  double until = 0;    // game time, for Kind::Until
  uint64_t frame = 0;  // frame in which the wait began: a wait always lasts into a later frame
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> inner;         // routine this one is awaiting
    std::coroutine_handle<promise_type> continuation;  // routine awaiting this one
    bool done = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // Routines start suspended; the scheduler runs them up to their first wait when started.
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        h.promise().done = true;
        if (auto c = h.promise().continuation) return c;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.promise().done; }
  Handle GetHandle() const { return handle_; }

  // Awaiting a routine runs it (from now, inside the awaiting one) until it finishes.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept {
    awaiting.promise().inner = handle_;
    awaiting.promise().wait = {};
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  void await_resume() noexcept {
    if (handle_ && handle_.promise().continuation) {
      handle_.promise().continuation.promise().inner = {};
    }
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaitables. They record the wait in the awaiting routine's promise; the scheduler checks it.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  explicit WaitSeconds(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> pred) : predicate(std::move(pred)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Identifies one started routine, so that it can be stopped on its own.
class RoutineId {
 public:
  RoutineId() = default;
  explicit RoutineId(uint64_t id) : id_(id) {}
  uint64_t Value() const { return id_; }
  bool operator==(const RoutineId&) const = default;
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

}  // namespace engine
