// The engine's seeded random source. The same seed gives the same sequence on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // An integer in [min, max); min when max <= min.
  int Range(int min, int max);
  // A float in [min, max).
  float Range(float min, float max);
  // A float in [0, 1).
  float Value();

 private:
  uint64_t s_[4];
};

}  // namespace engine
