// The player record: progress, counters and switches, kept on the game server.
#pragma once

#include <cstdint>

#include "engine/Component.h"

class UserDataStorage : public engine::Component {
 public:
  static UserDataStorage* inst;

  // Highest level reached, from 1, and its two copies.
  int32_t curLevel = 1;
  int32_t curLevel_Copy = 1;
  int32_t curLevel_Copy2 = 1;
  // Vibration: 1 on, 0 off.
  int32_t vibratorState = 1;

  void Awake() override;
};
