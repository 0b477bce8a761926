/*
 * Tests coroutines that a component starts and the app resumes while it steps frames. StartRoutine
 * runs the body at once up to its first wait; each Step then advances the virtual clock and
 * resumes those whose wait is over. Routines belong to their host component, so stopping or
 * destroying the host ends them, and Routines().Count() shows whether any are left. The bodies
 * write through references to locals of the test, which must outlive the last Step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/App.h"
#include "support/TempDir.h"

namespace {

using engine::App;
using engine::Routine;

struct Host : engine::Component {};

class RoutineTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  App app{{.persistentDir = dir.Path()}};
  Host& host = app.CreateObject("host")->AddComponent<Host>();
  static constexpr float kDt = 0.1f;
};

// Logs the game time before and after the wait, so the log's size tells how far the routine got.
// The references are kept in the coroutine frame and must stay valid until it ends.
Routine Waiter(std::vector<float>& log, App& app, double seconds) {
  log.push_back(app.Time());
  co_await engine::WaitSeconds(seconds);
  log.push_back(app.Time());
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceAndResumesWhenGameTimeHasPassed) {
  std::vector<float> log;
  host.StartRoutine(Waiter(log, app, 0.35));
  ASSERT_EQ(log.size(), 1u);  // ran synchronously up to the wait
  app.Step(kDt);
  app.Step(kDt);
  app.Step(kDt);
  EXPECT_EQ(log.size(), 1u);  // 0.3 s < 0.35 s
  app.Step(kDt);
  ASSERT_EQ(log.size(), 2u);
  // Waits end on frame boundaries: 0.35 s is first passed by the fourth step, at 0.4 s.
  EXPECT_NEAR(log[1], 0.4f, 1e-5);
  EXPECT_EQ(app.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ZeroSecondWaitAndNextFrameLastIntoTheNextFrame) {
  int steps = 0;
  // State comes in as parameters, not captures: a coroutine frame keeps its parameters, but
  // captures stay in the lambda object, which may be gone when the routine resumes.
  auto body = [](int& steps) -> Routine {
    co_await engine::WaitSeconds(0);
    ++steps;
    co_await engine::NextFrame();
    ++steps;
  };
  host.StartRoutine(body(steps));
  // Even a wait of zero seconds suspends, so nothing after it has run yet.
  EXPECT_EQ(steps, 0);
  app.Step(kDt);
  EXPECT_EQ(steps, 1);
  app.Step(kDt);
  EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, WaitUntilChecksItsConditionEachFrame) {
  bool flag = false;
  bool done = false;
  auto body = [](bool& flag, bool& done) -> Routine {
    co_await engine::WaitUntil([&flag] { return flag; });
    done = true;
  };
  host.StartRoutine(body(flag, done));
  app.Step(kDt);
  app.Step(kDt);
  EXPECT_FALSE(done);
  flag = true;
  app.Step(kDt);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
  std::vector<std::string> log;
  auto inner = [](std::vector<std::string>& log) -> Routine {
    log.push_back("inner start");
    co_await engine::WaitSeconds(0.2);
    log.push_back("inner end");
  };
  auto outer = [inner](std::vector<std::string>& log) -> Routine {
    log.push_back("outer start");
    co_await inner(log);
    log.push_back("outer end");
  };
  host.StartRoutine(outer(log));
  // A single StartRoutine call runs outer to its co_await and on into inner, up to the first wait
  // there.
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  app.Step(kDt);
  app.Step(kDt);
  // Two steps of 0.1 s end inner's wait, and outer goes on in the same frame in which inner
  // finishes.
  EXPECT_EQ(log.back(), "outer end");
}

TEST_F(RoutineTest, StopAllStopsEveryRoutineOfTheHostOnly) {
  Host& other = app.CreateObject("other")->AddComponent<Host>();
  int a = 0, b = 0;
  // Has no end of its own, so a count that stops growing proves that the routine was stopped.
  auto ticker = [](int& n) -> Routine {
    while (true) {
      co_await engine::NextFrame();
      ++n;
    }
  };
  host.StartRoutine(ticker(a));
  host.StartRoutine(ticker(a));
  other.StartRoutine(ticker(b));
  app.Step(kDt);
  // Two routines share a, and each adds one per frame.
  EXPECT_EQ(a, 2);
  host.StopAllRoutines();
  app.Step(kDt);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
}

TEST_F(RoutineTest, ARoutineMayStopItsOwnHostAndFinishesOnlyItsCurrentStep) {
  int after = 0;
  auto body = [](Host& h, int& after) -> Routine {
    co_await engine::NextFrame();
    h.StopAllRoutines();
    ++after;  // the current step still runs to its next wait
    co_await engine::NextFrame();
    ++after;
  };
  host.StartRoutine(body(host, after));
  app.Step(kDt);
  app.Step(kDt);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(app.Routines().Count(), 0u);
}

TEST_F(RoutineTest, ADestroyedHostsRoutinesNeverResume) {
  bool resumed = false;
  auto body = [](bool& resumed) -> Routine {
    co_await engine::WaitSeconds(0.1);
    resumed = true;
  };
  host.StartRoutine(body(resumed));
  // The wait of 0.1 s would be due in the very first frame, the one that removes the object, so a
  // destroyed host's routines must not resume even there.
  app.Destroy(&host.GetObject());
  app.StepSeconds(1, kDt);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(app.Routines().Count(), 0u);
}

TEST_F(RoutineTest, TimingFollowsTheVirtualClockNotTheWall) {
  std::vector<float> log;
  host.StartRoutine(Waiter(log, app, 10));
  // Nineteen frames of 0.5 s take hardly any real time; the 20th brings the clock to exactly 10 s,
  // as 0.5 has no rounding error in a float.
  app.StepSeconds(9.5f, 0.5f);
  EXPECT_EQ(log.size(), 1u);
  app.Step(0.5f);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace

namespace {

// A compiler that destroys the awaited lambda twice breaks every routine that waits on a
// condition holding shared state.
TEST(RoutineCompiler, AnAwaitedLambdaWithCapturesIsDestroyedOnce) {
  testing_support::TempDir dir;
  engine::App app({.persistentDir = dir.Path()});
  auto& host = app.CreateObject("host")->AddComponent<Host>();
  auto state = std::make_shared<int>(0);
  // Watches the shared int without owning it, so its count reveals whether the routine's copies
  // were released.
  std::weak_ptr<int> watch = state;
  auto body = [](std::shared_ptr<int> s) -> Routine {
    co_await engine::WaitUntil([s] { return *s == 1; });
  };
  host.StartRoutine(body(state));
  *state = 1;
  // Drops the test's own reference; from here on only the copies in the routine's parameter and in
  // its condition keep the int alive.
  state.reset();
  app.Step(0.1f);
  app.Step(0.1f);
  EXPECT_EQ(watch.use_count(), 0);
  EXPECT_TRUE(watch.expired());
}

}  // namespace

namespace {

TEST(RoutineScheduling, ARoutineThatEndsAtOnceLeavesNothingRunningAndAnIdToIgnore) {
  testing_support::TempDir dir;
  engine::App app({.persistentDir = dir.Path()});
  auto& host = app.CreateObject("host")->AddComponent<Host>();
  int ran = 0;
  auto body = [](int& ran) -> Routine {
    ++ran;
    co_return;
  };
  engine::RoutineId id = host.StartRoutine(body(ran));
  EXPECT_EQ(ran, 1);
  // The id is valid although the routine has already finished, so callers can store it without
  // asking whether the routine ever waited.
  EXPECT_TRUE(id);
  EXPECT_EQ(app.Routines().Count(), 0u);
  host.StopRoutine(id);  // stopping a finished routine is harmless
  app.Step(0.1f);
}

}  // namespace
