// The red-packet types; None keeps the current type when the opened packet is shown.
#pragma once

#include <cstdint>

enum class RedenvelopeType : int32_t {
  None = 0,
  PassLevel = 1,
  Lucky = 2,
  Batter = 3,
  Task = 4,
  Daily = 5,
  Achieve = 6,
  Turntable = 7,
  Bubble = 8,
};
