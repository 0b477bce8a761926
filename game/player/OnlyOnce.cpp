/*
 * Keeps one-time flags as a list of keys in the user record; set checks get first, so no key is
 * added twice.
 */
#include "game/player/OnlyOnce.h"

#include <algorithm>

#include "game/player/UserData.h"

bool OnlyOnce::get(OnlyOnceKey key) {
  if (!UserData::inst) return false;
  const auto& flags = UserData::inst->OnlyOnceData.get();
  return std::find(flags.begin(), flags.end(), key) != flags.end();
}

void OnlyOnce::set(OnlyOnceKey key) {
  if (!UserData::inst || get(key)) return;
  UserData::inst->OnlyOnceData.Edit().push_back(key);
}
