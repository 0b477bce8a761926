/*
 * Reads two independent server clocks, numbers fixed-length periods of local time, and offers
 * small text helpers. GetServerDate works from the lent reference and the app's time, Now from the
 * FunManager instance; both fall back to local time. TimeCycle and TimeCycleBack share the tick
 * scale of CFunc.
 */
#include "game/util/Fun.h"

#include <limits>

#include "engine/App.h"
#include "game/util/CFunc.h"
#include "game/util/FunManager.h"

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000LL;
}

const ServerTimeReference* Fun::serverTimeReference = nullptr;

Fun::DateTime Fun::GetServerDate() {
  auto* app = engine::App::Current();
  const ServerTimeReference* root = serverTimeReference;
  if (!app || !root) return CFunc::LocalNow();
  // Both floats are widened first, so the subtraction adds no single-precision rounding.
  double passed = static_cast<double>(app->Time()) - static_cast<double>(root->startTime);
  return root->serverTime +
         std::chrono::duration_cast<DateTime::duration>(std::chrono::duration<double>(passed));
}

Fun::DateTime Fun::Now() {
  if (FunManager::inst) return FunManager::inst->GetServerDateTime();
  return CFunc::LocalNow();
}

int64_t Fun::TimeCycle(DateTime t, int64_t size) {
  if (size == 0) return 0;
  // Whole divisions drop the part of a period already passed: 90000 seconds with size 86400 give
  // 1, and TimeCycleBack(1, 86400) gives the start of that day.
  return CFunc::ToLocalTicks(t) / kTicksPerSecond / size;
}

Fun::DateTime Fun::TimeCycleBack(int64_t n, int64_t size) {
  // Clamp before multiplying: beyond the year 9999 nothing the clock can hold is left.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kTicksPerSecond;
  int64_t seconds = 0;
  if (__builtin_mul_overflow(n, size, &seconds)) {
    // The product is unusable after an overflow, so the signs of the factors choose the end.
    seconds = ((n < 0) != (size < 0)) ? -kMaxSeconds : kMaxSeconds;
  }
  if (seconds > kMaxSeconds) seconds = kMaxSeconds;
  if (seconds < -kMaxSeconds) seconds = -kMaxSeconds;
  return CFunc::FromLocalTicks(seconds * kTicksPerSecond);
}

std::string Fun::Md5Sum(const std::string& text) {
  return CFunc::CommonMD5(text);
}

std::string Fun::GetFileName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t begin = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: "a.b/c" gives "c". Only the last extension goes:
  // "x.tar.gz" gives "x.tar".
  if (dot == std::string::npos || dot < begin) return path.substr(begin);
  return path.substr(begin, dot - begin);
}

void Fun::Log(std::string_view, const void*) {}

void Fun::LogError(std::string_view, const void*) {}
