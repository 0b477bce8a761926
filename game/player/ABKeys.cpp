/*
 * Converts test keys to names and back; a new enumerator needs both a case in the switch and a
 * place in the lookup's list.
 */
#include "game/player/ABKeys.h"

std::string ABKeysName(ABKeys key) {
  switch (key) {
    case ABKeys::kestrel:
      return "kestrel";
    case ABKeys::buff:
      return "buff";
  }
  return std::to_string(static_cast<int32_t>(key));
}

std::optional<ABKeys> ABKeysFromName(std::string_view name) {
  for (ABKeys key : {ABKeys::kestrel, ABKeys::buff}) {
    if (ABKeysName(key) == name) return key;
  }
  return std::nullopt;
}
