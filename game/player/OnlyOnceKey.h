// The one-time flags of an installation: each is set once, when its event has been reported,
// and saved in the legacy user record as its number.
#pragma once

#include <cstdint>

enum class OnlyOnceKey : int32_t {
  day2Retention = 0,
  firstLoginTime = 1,
  firstStartApp = 2,
  uploadChannel = 3,
  logTimeX = 4,
  ltvXX = 5,
  ltvYY = 6,
  levelX = 7,
  ltvMoreThan10 = 8,
  firstReach = 9,
  rewardEcpm_AB1 = 10,
  rewardEcpm_AB2 = 11,
  rewardEcpm_AB3 = 12,
  rewardEcpm_AB4 = 13,
  rewardEcpm_AB5 = 14,
  rewardEcpm_AB6 = 15,
  rewardEcpm_AB7 = 16,
  rewardEcpm_AB8 = 17,
  rewardEcpm_AB9 = 18,
  rewardEcpm_AB10 = 19,
};
