// Swipe direction of the ball, its step on the board grid and its one-letter form (L R U D).
// Rows are counted from the top, so Up steps towards row 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Dir : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

// The four directions in value order, for loops over every swipe.
inline constexpr Dir kAllDirs[] = {Dir::Left, Dir::Right, Dir::Up, Dir::Down};

// One step on the grid: column and row offsets.
struct GridStep {
  int32_t dc = 0;
  int32_t dr = 0;
};

constexpr GridStep DirStep(Dir dir) {
  switch (dir) {
    case Dir::Left:
      return {-1, 0};
    case Dir::Right:
      return {1, 0};
    case Dir::Up:
      return {0, -1};
    case Dir::Down:
      return {0, 1};
  }
  return {0, 0};
}

constexpr char DirLetter(Dir dir) {
  switch (dir) {
    case Dir::Left:
      return 'L';
    case Dir::Right:
      return 'R';
    case Dir::Up:
      return 'U';
    case Dir::Down:
      return 'D';
  }
  return '?';
}

// Reads one letter (upper or lower case); anything else is no direction.
constexpr std::optional<Dir> DirFromLetter(char letter) {
  switch (letter) {
    case 'L':
    case 'l':
      return Dir::Left;
    case 'R':
    case 'r':
      return Dir::Right;
    case 'U':
    case 'u':
      return Dir::Up;
    case 'D':
    case 'd':
      return Dir::Down;
    default:
      return std::nullopt;
  }
}

// "LRUD" for a list of swipes.
inline std::string DirsToLetters(const std::vector<Dir>& dirs) {
  std::string text;
  text.reserve(dirs.size());
  for (Dir dir : dirs) text.push_back(DirLetter(dir));
  return text;
}

// Parses letters, skipping spaces and commas; any other character makes the whole text invalid.
inline std::optional<std::vector<Dir>> DirsFromLetters(std::string_view text) {
  std::vector<Dir> dirs;
  dirs.reserve(text.size());
  for (char letter : text) {
    if (letter == ' ' || letter == ',' || letter == '\n' || letter == '\t') continue;
    std::optional<Dir> dir = DirFromLetter(letter);
    if (!dir) return std::nullopt;
    dirs.push_back(*dir);
  }
  return dirs;
}
