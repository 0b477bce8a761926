// One item of the level select's grid: the level's index in the level list.
#pragma once

#include <cstdint>

struct LevelSelectGridItemModel {
  // Index in the level list, from 0 (the level number is idx + 1).
  int32_t idx = 0;
};
