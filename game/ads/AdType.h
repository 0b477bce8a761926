// Why a rewarded video is watched. Screens ask for a video by the type's name, and the name is
// read back exactly (case-sensitive).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class AdType : int32_t {
  None = 0,
  PassLevel = 1,
  SkipLevel = 2,
  Hint = 3,
  PassLevelHint = 4,
  LevelHint = 5,
  Buff = 6,
  Lucky = 7,
  Task = 8,
  Daily = 9,
  Achieve = 10,
};

// The type's name ("PassLevel"); "" for a value outside the list.
std::string AdTypeName(AdType type);
// The type of that exact name, or none.
std::optional<AdType> ParseAdType(const std::string& name);
