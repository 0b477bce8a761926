// The game's server clock, day and period numbers, digests and the debug log.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The reference of the game's server clock: an instant (serverTime) and the game time at which
// it was taken (startTime). The configuration loader keeps it and lends it to Fun.
struct ServerTimeReference {
  std::chrono::system_clock::time_point serverTime{};
  float startTime = 0;
};

class Fun {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  // The game's "now" for every daily rule, cooldown and countdown: the reference's serverTime
  // plus the game time passed since its startTime. Local now without a reference.
  static DateTime GetServerDate();
  // The reference GetServerDate reads (null: none); its keeper clears it when it goes.
  static const ServerTimeReference* serverTimeReference;
  // The second server clock, kept by the FunManager instance; local now without one.
  static DateTime Now();

  // Whole size-second periods from 0001-01-01 00:00 (local) to t; size 0 gives 0.
  // With size 86400 this is the day number of the daily rules.
  static int64_t TimeCycle(DateTime t, int64_t size);
  // The local date-time n * size seconds after 0001-01-01 00:00.
  static DateTime TimeCycleBack(int64_t n, int64_t size);

  // MD5 of the text's bytes as 32 lower-case hexadecimal digits.
  static std::string Md5Sum(const std::string& text);
  // The file name of a path without its folder and extension.
  static std::string GetFileName(const std::string& path);

  // The debug log: takes a message and an optional context and prints nothing.
  static void Log(std::string_view message, const void* context = nullptr);
  static void LogError(std::string_view message, const void* context = nullptr);
};
