/*
 * Finds an InterstitialType by its name in a fixed table, comparing exactly and with case:
 * "Nextlevel" is found, "NextLevel" is not.
 */
#include "game/ads/InterstitialType.h"

#include <array>
#include <utility>

namespace {

// The size must equal the number of rows: a row left unfilled would hold a null name, which the
// comparison cannot take.
constexpr std::array<std::pair<InterstitialType, const char*>, 9> kInterstitialTypes{{
    {InterstitialType::None, "None"},
    {InterstitialType::PassLevel, "PassLevel"},
    {InterstitialType::SkipLevel, "SkipLevel"},
    {InterstitialType::Hint, "Hint"},
    {InterstitialType::PassLevelHint, "PassLevelHint"},
    {InterstitialType::LevelHint, "LevelHint"},
    {InterstitialType::BackToMenu, "BackToMenu"},
    {InterstitialType::Nextlevel, "Nextlevel"},
    {InterstitialType::Buff, "Buff"},
}};

}  // namespace

std::optional<InterstitialType> ParseInterstitialType(const std::string& name) {
  for (const auto& [value, text] : kInterstitialTypes)
    if (name == text) return value;
  return std::nullopt;
}
