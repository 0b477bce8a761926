/*
 * Checks where the game gets its current time. Until SetServerTime is called, FunManager answers
 * with the local clock; afterwards it adds the ticks elapsed since that call to the given time.
 * Fun::Now() goes through the static instance and uses the local clock when there is none. The
 * tests move now_ and ticks_ separately to show which source answered.
 */
#include <gtest/gtest.h>

#include <climits>

#include "UtilFixture.h"
#include "engine/Object.h"
#include "game/util/Fun.h"
#include "game/util/FunManager.h"

namespace {

using namespace std::chrono;
using util_test::Utc;
using util_test::UtilFixture;

class FunManagerTest : public UtilFixture {
 protected:
  // Each call creates another object with its own manager, so a test that needs one manager must
  // keep the reference.
  FunManager& Manager() { return App().CreateObject("gameRoot")->AddComponent<FunManager>(); }
};

TEST_F(FunManagerTest, BeforeSetServerTimeTheLocalClock) {
  FunManager& fm = Manager();
  EXPECT_EQ(FunManager::inst, &fm);
  EXPECT_FALSE(fm.servertimegeted);
  EXPECT_EQ(fm.GetServerDateTime(), now_);
  EXPECT_EQ(Fun::Now(), now_);
  now_ += minutes(3);
  EXPECT_EQ(fm.GetServerDateTime(), now_);
}

TEST_F(FunManagerTest, WithoutAnInstanceFunNowIsTheLocalClock) {
  EXPECT_EQ(FunManager::inst, nullptr);
  EXPECT_EQ(Fun::Now(), now_);
}

TEST_F(FunManagerTest, ServerTimeRunsOnWithTheTickCount) {
  // The same instant as the fixture's pinned clock, 07:06:33 in Shanghai, so an answer from the
  // server differs from now_ only by the elapsed ticks.
  const auto server = Utc(2026, 12, 22, 23, 6, 33);
  // The elapsed time is a signed 32-bit difference in milliseconds. From INT32_MAX - 10 to
  // INT32_MIN + 5 it wraps to 16, which is valid, but from 0 to INT32_MIN it comes out negative,
  // and a negative result falls back to the local clock.
  struct Case {
    int32_t begin, now;
    bool fromServer;
    milliseconds elapsed;
  } cases[] = {
      {1000, 1000, true, milliseconds(0)},
      {1000, 3500, true, milliseconds(2500)},
      {-5000, 5000, true, milliseconds(10000)},
      {INT32_MAX - 10, INT32_MIN + 5, true, milliseconds(16)},  // the tick count wrapped
      {1000, 999, false, {}},                                   // ran backwards
      {0, INT32_MIN, false, {}},                                // more than 24.8 days on
  };
  for (const auto& c : cases) {
    FunManager& fm = Manager();
    ticks_ = c.begin;
    fm.SetServerTime(1, server);
    EXPECT_TRUE(fm.servertimegeted);
    EXPECT_EQ(fm.TimeType(), 1);
    EXPECT_EQ(fm._serverBeginTickCount, c.begin);
    ticks_ = c.now;
    const auto expected = c.fromServer ? server + c.elapsed : now_;
    EXPECT_EQ(fm.GetServerDateTime(), expected) << c.begin << " -> " << c.now;
    // Managers from earlier rows have not been destroyed, yet Fun::Now() must agree with the one
    // made in this pass.
    EXPECT_EQ(Fun::Now(), expected);
  }
}

TEST_F(FunManagerTest, LocalTypeIsKept) {
  FunManager& fm = Manager();
  fm.SetServerTime(0, now_);
  EXPECT_EQ(fm.TimeType(), 0);
  // now_ stands still here, so the 40 ms can only come from the tick count.
  ticks_ += 40;
  EXPECT_EQ(fm.GetServerDateTime(), now_ + milliseconds(40));
}

TEST_F(FunManagerTest, TheInstanceIsClearedWithItsObjectAndWithTheApp) {
  auto* obj = App().CreateObject("gameRoot");
  obj->AddComponent<FunManager>();
  ASSERT_NE(FunManager::inst, nullptr);
  App().Destroy(obj);
  App().Step(1.f / 60);
  EXPECT_EQ(FunManager::inst, nullptr);

  App().CreateObject("gameRoot")->AddComponent<FunManager>();
  // Destroys the App, and with it the storage behind now_ and ticks_, so neither may be used after
  // this line.
  world_.reset();
  EXPECT_EQ(FunManager::inst, nullptr);
}

}  // namespace
