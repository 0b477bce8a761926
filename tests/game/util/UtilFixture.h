// A fresh App on a pinned wall clock and tick count in the Shanghai time zone, for the util
// tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/App.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace util_test {

using DateTime = std::chrono::system_clock::time_point;

// An instant given by its UTC fields.
inline DateTime Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Shanghai has kept UTC+8 without summer time since 1992.
inline DateTime Shanghai(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return Utc(y, mo, d, h, mi, s) - std::chrono::hours(8);
}

class UtilFixture : public ::testing::Test {
 protected:
  engine::App& App() { return world_->app; }

  testing_support::TempDir dir_;
  // The zone is set for a run of the binary by hand too (CTest pins TZ already).
  std::unique_ptr<testing_support::World> world_ =
      std::make_unique<testing_support::World>(testing_support::WorldOptions()
                                                   .DataDir(dir_.Path())
                                                   .TimeZone("Asia/Shanghai")
                                                   .PinClock(Shanghai(2026, 12, 23, 7, 6, 33))
                                                   .PinTicks(1000));
  DateTime& now_ = world_->now;
  int32_t& ticks_ = world_->ticks;
};

}  // namespace util_test
