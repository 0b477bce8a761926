/*
 * Converts group numbers to names and back by their offset from 'a', so 2 gives "c";
 * ABNumsFromName rejects the decimal text that other numbers get.
 */
#include "game/player/ABNums.h"

std::string ABNumsName(int32_t group) {
  if (group == static_cast<int32_t>(ABNums::noset)) return "noset";
  if (group >= static_cast<int32_t>(ABNums::a) && group <= static_cast<int32_t>(ABNums::g)) {
    return std::string(1, static_cast<char>('a' + group));
  }
  return std::to_string(group);
}

std::optional<ABNums> ABNumsFromName(std::string_view name) {
  if (name == "noset") return ABNums::noset;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'g') {
    return static_cast<ABNums>(name[0] - 'a');
  }
  return std::nullopt;
}
