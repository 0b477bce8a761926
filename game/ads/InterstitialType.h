// The reason an interstitial is asked for; the caller names it when it asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class InterstitialType : int32_t {
  None = 0,
  PassLevel = 1,
  SkipLevel = 2,
  Hint = 3,
  PassLevelHint = 4,
  LevelHint = 5,
  BackToMenu = 6,
  Nextlevel = 7,
  Buff = 8,
};

// The type of that exact name, or none.
std::optional<InterstitialType> ParseInterstitialType(const std::string& name);
