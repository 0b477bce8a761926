/*
 * Covers two timer facilities driven by stepping the App. TimerSchedule runs a task once after a
 * delay of game time, as a routine on a host component, and remembers the latest host for Cancel.
 * CountDownTimer shows the time in a window on a text label and is updated by TimerManager once
 * registered there. The first depends on the stepped seconds, the second on the clock value handed
 * to it, so the countdown tests set now_ by hand and step only to let the manager run.
 */
#include <gtest/gtest.h>

#include "UtilFixture.h"
#include "engine/Object.h"
#include "engine/Renderables.h"
#include "engine/Routine.h"
#include "game/util/CountDownTimer.h"
#include "game/util/TimerManager.h"
#include "game/util/TimerSchedule.h"

namespace {

using namespace com::vemora::toolbox;

using namespace std::chrono;
using util_test::DateTime;
using util_test::UtilFixture;

// An empty component that gives routines something to belong to.
struct Host : engine::Component {};

// Never finishes by itself: it counts one per frame until its host stops it. The counter is held
// by pointer, so it must outlive the routine.
engine::Routine CountFrames(int* n) {
  for (;;) {
    ++*n;
    co_await engine::NextFrame();
  }
}

class TimerScheduleTest : public UtilFixture {
 protected:
  Host& MakeHost(const std::string& name) { return App().CreateObject(name)->AddComponent<Host>(); }
};

TEST_F(TimerScheduleTest, TaskRunsOnceAfterItsDelayOfGameTime) {
  Host& host = MakeHost("splash");
  int early = 0, late = 0;
  TimerSchedule::Schedule(&host, 1.f, [&] { ++late; });
  TimerSchedule::Schedule(&host, 0.5f, [&] { ++early; });  // both wait at the same time
  EXPECT_EQ(TimerSchedule::behaviour, &host);
  // The checks fall at about 0.4, 0.6, 1.1 and 3.1 seconds, on either side of the delays of 0.5
  // and 1, and the last shows that neither task repeats.
  App().StepSeconds(0.4f);
  EXPECT_EQ(early + late, 0);
  App().StepSeconds(0.2f);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 0);
  App().StepSeconds(0.5f);
  EXPECT_EQ(late, 1);
  App().StepSeconds(2.f);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
}

TEST_F(TimerScheduleTest, CancelStopsEveryRoutineOfTheHost) {
  Host& host = MakeHost("splash");
  int frames = 0, ran = 0;
  host.StartRoutine(CountFrames(&frames));
  TimerSchedule::Schedule(&host, 1.f, [&] { ++ran; });
  App().StepSeconds(0.1f);
  const int framesAtCancel = frames;
  // Shows that the counter was advancing before the cancel; otherwise an unchanged count
  // afterwards would prove nothing.
  ASSERT_GT(framesAtCancel, 1);

  TimerSchedule::Cancel();
  EXPECT_EQ(TimerSchedule::behaviour, nullptr);
  App().StepSeconds(2.f);
  // The counter was started on the host directly, not through TimerSchedule, and still stops:
  // Cancel ends whatever routines the host has.
  EXPECT_EQ(frames, framesAtCancel);
  EXPECT_EQ(ran, 0);
  TimerSchedule::Cancel();  // nothing left to cancel
}

TEST_F(TimerScheduleTest, OnlyTheMostRecentHostIsCancelled) {
  Host& first = MakeHost("first");
  Host& second = MakeHost("second");
  int a = 0, b = 0, firstFrames = 0;
  first.StartRoutine(CountFrames(&firstFrames));
  TimerSchedule::Schedule(&first, 0.5f, [&] { ++a; });
  // Scheduling on another host replaces the remembered one but leaves the first host's task
  // waiting, so Cancel can no longer reach that task.
  TimerSchedule::Schedule(&second, 0.5f, [&] { ++b; });
  TimerSchedule::Cancel();
  const int framesAtCancel = firstFrames;
  App().StepSeconds(1.f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_GT(firstFrames, framesAtCancel);
}

TEST_F(TimerScheduleTest, ADestroyedHostsTaskNeverRuns) {
  Host& host = MakeHost("splash");
  int ran = 0;
  TimerSchedule::Schedule(&host, 0.5f, [&] { ++ran; });
  App().Destroy(&host.GetObject());
  App().StepSeconds(1.f);
  EXPECT_EQ(ran, 0);
  TimerSchedule::Cancel();  // its host is gone: just forgotten
  EXPECT_EQ(TimerSchedule::behaviour, nullptr);
}

TEST_F(TimerScheduleTest, TheHostIsForgottenWithTheApp) {
  TimerSchedule::Schedule(&MakeHost("splash"), 5.f, [] {});
  // The five seconds have not passed, so the host is still remembered here; the static pointer
  // must not outlive the component it points to.
  world_.reset();
  EXPECT_EQ(TimerSchedule::behaviour, nullptr);
}

// Puts a TimerManager in place before any timer registers, because Register looks for the instance
// at the moment of the call.
class CountDownTimerTest : public UtilFixture {
 protected:
  void SetUp() override {
    UtilFixture::SetUp();
    manager_ = &App().CreateObject("TimerManager")->AddComponent<TimerManager>();
  }
  // A label object with a countdown on it.
  CountDownTimer& MakeTimer(const std::string& name = "piggyTime") {
    engine::Object* obj = App().CreateObject(name);
    // Marks the label as untouched: registering empties it, so text that still reads "old" shows
    // that Register did nothing.
    obj->AddComponent<engine::Text>().text = "old";
    return obj->AddComponent<CountDownTimer>();
  }
  const std::string& Label(CountDownTimer& t) {
    return t.GetObject().GetComponent<engine::Text>()->text;
  }
  // A few fixed steps of the manager.
  void Tick() { App().StepSeconds(0.1f); }

  TimerManager* manager_ = nullptr;
};

TEST_F(CountDownTimerTest, FormatsOfTheShownSpan) {
  struct Case {
    duration<double> left;
    bool isLongFormat;
    const char* expected;
  } cases[] = {
      {hours(1) + minutes(5), true, "01:05:00"},
      {hours(1) + minutes(5), false, "05:00"},  // hours not shown
      {hours(25), true, "01:00:00"},            // days not shown
      {hours(23) + minutes(59) + seconds(59), true, "23:59:59"},
      {seconds(59) + milliseconds(900), false, "00:59"},  // seconds truncated
      {seconds(7), true, "00:00:07"},
  };
  for (const auto& c : cases) {
    CountDownTimer& t = MakeTimer();
    // The pinned clock does not move during Tick, so the label shows the whole span. With a
    // running clock the seven-second row would already read 00:00:06.
    t.Register(now_, now_ + duration_cast<DateTime::duration>(c.left), c.isLongFormat);
    Tick();
    EXPECT_TRUE(t.isRunning);
    EXPECT_EQ(Label(t), c.expected);
    // Takes the timer off the list so that the next row's steps update only its own.
    manager_->RemoveTimer(&t);
  }
}

TEST_F(CountDownTimerTest, WindowOpensRunsClosesAndReopens) {
  CountDownTimer& t = MakeTimer();
  int inits = 0, begins = 0, ends = 0;
  // The init callback runs inside Register, before any step, which is why the count is checked
  // straight after the call.
  t.OnInitCallback = [&](CountDownTimer* self) {
    EXPECT_EQ(self, &t);
    ++inits;
  };
  t.OnBeginCallback = [&](CountDownTimer*) { ++begins; };
  t.OnEndCallback = [&](CountDownTimer*) { ++ends; };
  const DateTime start = now_ + minutes(10), end = now_ + minutes(20);
  t.Register(start, end, true);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(Label(t), "");  // emptied at registration
  ASSERT_EQ(manager_->timerList.size(), 1u);

  Tick();  // waiting
  EXPECT_FALSE(t.isRunning);
  EXPECT_EQ(begins, 0);
  EXPECT_EQ(Label(t), "");

  now_ = start;
  Tick();
  EXPECT_TRUE(t.isRunning);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(Label(t), "00:10:00");

  now_ = end - seconds(1);
  Tick();
  EXPECT_EQ(Label(t), "00:00:01");

  now_ = end;
  Tick();  // several fixed steps at the end instant: closed once, the label keeps its text
  EXPECT_FALSE(t.isRunning);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Label(t), "00:00:01");
  Tick();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(manager_->timerList.size(), 1u);  // stays until removed

  // Moving the end of a registered timer is enough to reopen it: the window now runs from the old
  // start to 30 seconds ahead, and the next update begins it again without another Register.
  t.endTime = now_ + seconds(30);
  Tick();
  EXPECT_TRUE(t.isRunning);
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(Label(t), "00:00:30");
}

// Which windows open at now: both ends belong to the window, and a timer that has just closed
// at its end stays closed while the clock reads that instant.
TEST_F(CountDownTimerTest, TheWindowHoldsBothItsEnds) {
  struct Case {
    const char* what;
    duration<double> fromNow, toNow;  // the window, relative to now
    bool opens;
  } cases[] = {
      {"inside", -seconds(10), seconds(10), true},
      {"ending now", -seconds(10), seconds(0), true},
      {"of no length, now", seconds(0), seconds(0), true},
      {"not yet", seconds(5), seconds(10), false},
      {"over", -seconds(10), -seconds(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountDownTimer& t = MakeTimer();
    int begins = 0, ends = 0;
    t.OnBeginCallback = [&](CountDownTimer*) { ++begins; };
    t.OnEndCallback = [&](CountDownTimer*) { ++ends; };
    const auto at = [&](duration<double> d) { return now_ + duration_cast<DateTime::duration>(d); };
    t.Register(at(c.fromNow), at(c.toNow), true);
    // Called directly instead of through Tick, which takes several steps; the number of updates
    // matters here, since a window ending now opens on the first and closes on the second.
    t.UpdateTimer(now_);
    EXPECT_EQ(t.isRunning, c.opens);
    EXPECT_EQ(begins, c.opens ? 1 : 0);
    if (c.opens && c.toNow == seconds(0)) {
      // Ends at this instant: it closes on the next step, and the same instant does not
      // open it again.
      t.UpdateTimer(now_);
      t.UpdateTimer(now_);
      EXPECT_FALSE(t.isRunning);
      EXPECT_EQ(begins, 1);
      EXPECT_EQ(ends, 1);
    }
    manager_->RemoveTimer(&t);
  }
}

TEST_F(CountDownTimerTest, CountUpShowsTheTimePassed) {
  CountDownTimer& t = MakeTimer();
  // With counting down switched off the label shows now minus start, here 90 seconds, instead of
  // the time left.
  t.isCountDown = false;
  t.Register(now_, now_ + hours(1), true);
  now_ += seconds(90);
  Tick();
  EXPECT_EQ(Label(t), "00:01:30");
}

TEST_F(CountDownTimerTest, TheManagerReadsItsTimeSource) {
  CountDownTimer& t = MakeTimer();
  t.Register(now_, now_ + hours(2), true);
  const DateTime server = now_ + minutes(30);
  // The handler replaces the clock for the timers: 30 minutes into a two-hour window leaves
  // 01:30:00, where now_ itself would give 02:00:00.
  manager_->defaultTimeHander = [&] { return server; };
  Tick();
  EXPECT_EQ(Label(t), "01:30:00");
}

TEST_F(CountDownTimerTest, RegisterWithoutAManagerDoesNothing) {
  // From here manager_ points to a destroyed component and must not be used again in this test.
  App().Destroy(&manager_->GetObject());
  App().Step(1.f / 60);
  ASSERT_EQ(TimerManager::instance, nullptr);

  CountDownTimer& t = MakeTimer();
  int inits = 0;
  t.OnInitCallback = [&](CountDownTimer*) { ++inits; };
  t.Register(now_, now_ + hours(1), true);
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(Label(t), "old");
  // Register returns before it looks up the label, calls the init callback or empties the text.
  EXPECT_EQ(t.timeText, nullptr);

  // A manager that comes later does not know the timer.
  App().CreateObject("TimerManager")->AddComponent<TimerManager>();
  Tick();
  EXPECT_EQ(Label(t), "old");
  EXPECT_FALSE(t.isRunning);
}

TEST_F(CountDownTimerTest, ARemovedLabelLeavesTheList) {
  CountDownTimer& gone = MakeTimer("gone");
  CountDownTimer& kept = MakeTimer("kept");
  gone.Register(now_, now_ + hours(1), true);
  kept.Register(now_, now_ + hours(1), true);
  kept.Register(now_, now_ + hours(2), true);  // registering again keeps one entry
  ASSERT_EQ(manager_->timerList.size(), 2u);
  App().Destroy(&gone.GetObject());
  Tick();
  ASSERT_EQ(manager_->timerList.size(), 1u);
  EXPECT_EQ(manager_->timerList[0], &kept);
  // The second registration replaced the window as well, so the label counts to the later end.
  EXPECT_EQ(Label(kept), "02:00:00");
}

TEST_F(CountDownTimerTest, ACallbackMayRemoveTimers) {
  CountDownTimer& a = MakeTimer("a");
  CountDownTimer& b = MakeTimer("b");
  a.Register(now_, now_ + minutes(1), true);
  b.Register(now_, now_ + minutes(1), true);
  // Runs in the middle of the manager's pass over timerList, so the list shrinks while it is being
  // walked. The pass must cope with that and must not update b, which registered after a and has
  // not had its turn.
  a.OnBeginCallback = [&](CountDownTimer* self) {
    manager_->RemoveTimer(self);
    manager_->RemoveTimer(&b);
  };
  Tick();
  EXPECT_TRUE(manager_->timerList.empty());
  EXPECT_TRUE(a.isRunning);
  EXPECT_FALSE(b.isRunning);  // removed before its turn
}

// A later manager does not take over the instance, so timers go on registering with the first one.
TEST_F(CountDownTimerTest, OnlyTheFirstManagerIsTheInstance) {
  TimerManager& second = App().CreateObject("other")->AddComponent<TimerManager>();
  EXPECT_EQ(TimerManager::instance, manager_);
  EXPECT_NE(TimerManager::instance, &second);
}

}  // namespace
