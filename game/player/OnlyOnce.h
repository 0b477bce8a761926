// One-time flags of the installation, kept in the legacy user record: set once, never cleared.
#pragma once

#include "game/player/OnlyOnceKey.h"

class OnlyOnce {
 public:
  // Whether the flag has been set (false while no record is loaded).
  static bool get(OnlyOnceKey key);
  // Sets the flag and marks the record for saving; a flag already set is left as it is.
  static void set(OnlyOnceKey key);
};
