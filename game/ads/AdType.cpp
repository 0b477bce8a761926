/*
 * Maps rewarded-video reasons to their names and back by scanning one shared table, so both
 * directions agree on every pair.
 */
#include "game/ads/AdType.h"

#include <array>
#include <utility>

namespace {

// The size is fixed at 11: a new AdType needs a row here and a larger count, or its name comes
// back empty.
constexpr std::array<std::pair<AdType, const char*>, 11> kAdTypes{{
    {AdType::None, "None"},
    {AdType::PassLevel, "PassLevel"},
    {AdType::SkipLevel, "SkipLevel"},
    {AdType::Hint, "Hint"},
    {AdType::PassLevelHint, "PassLevelHint"},
    {AdType::LevelHint, "LevelHint"},
    {AdType::Buff, "Buff"},
    {AdType::Lucky, "Lucky"},
    {AdType::Task, "Task"},
    {AdType::Daily, "Daily"},
    {AdType::Achieve, "Achieve"},
}};

}  // namespace

std::string AdTypeName(AdType type) {
  for (const auto& [value, name] : kAdTypes)
    if (value == type) return name;
  return "";
}

std::optional<AdType> ParseAdType(const std::string& name) {
  for (const auto& [value, text] : kAdTypes)
    if (name == text) return value;
  return std::nullopt;
}
