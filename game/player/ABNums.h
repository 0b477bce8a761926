// The group values of an AB test: a, b, c ... and noset for a player outside the test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ABNums : int32_t {
  noset = -1,
  a = 0,
  b = 1,
  c = 2,
  d = 3,
  e = 4,
  f = 5,
  g = 6,
};

// The group's name for analytics: "a" ... "g", "noset" for -1, the decimal number otherwise.
std::string ABNumsName(int32_t group);
// The group of that exact name ("a" ... "g", "noset"), or none.
std::optional<ABNums> ABNumsFromName(std::string_view name);
