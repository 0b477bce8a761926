// A fresh App on a pinned wall clock in the Shanghai time zone, for the util tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/App.h"
#include "support/TempDir.h"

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
  void SetUp() override {
    // CTest pins TZ already; this keeps a run of the binary by hand in the same zone.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    app_ = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir_.Path()});
    app_->SetWallClock([this] { return now_; });
    app_->SetTickCount([this] { return ticks_; });
  }
  void TearDown() override { app_.reset(); }

  engine::App& App() { return *app_; }

  testing_support::TempDir dir_;
  DateTime now_ = Shanghai(2026, 12, 23, 7, 6, 33);
  int32_t ticks_ = 1000;
  std::unique_ptr<engine::App> app_;
};

}  // namespace util_test
