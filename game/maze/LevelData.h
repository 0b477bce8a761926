// One entry of the level list: field size and the tile code of every cell, row by row, and
// optionally the swipes that win it.
// Reading is lenient and never throws; Faults() names whatever makes an entry unplayable.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LevelData {
  // Tile codes of `points`; every other code is a hole.
  static constexpr int32_t kWall = 0;
  static constexpr int32_t kFloor = 1;
  static constexpr int32_t kStart = 2;
  static constexpr int32_t kHole = 3;
  // Largest field side we accept; far beyond any board the camera can show.
  static constexpr int32_t kMaxSide = 64;

  int32_t level = 0;
  int32_t x = 0;
  int32_t y = 0;
  std::vector<int32_t> points;
  // A shortest known solution as swipe letters (L R U D), shipped with the list for the demo and
  // checked by the level tools; empty when the list gives none. The board never uses it.
  std::string solution;

  // Code of field cell (c, r), both from 0; 0 (wall) outside the field or past the end of points.
  int32_t CodeAt(int c, int r) const;
  // Codes 1 and 2: a tile that the ball rolls over and that must be painted.
  bool IsFloorAt(int c, int r) const;
  static bool IsFloorCode(int32_t code) { return code == kFloor || code == kStart; }

  // Codes of `points` that lie inside the field (the rest are ignored).
  size_t FieldCodeCount() const;
  int32_t FloorCount() const;
  int32_t StartCount() const;
  // The start cell; when there are several, the last one in reading order (the one the ball
  // ends up on when the board is built).
  std::optional<std::pair<int, int>> StartCell() const;

  // Problems that make the entry unplayable, in plain words; empty when it is sound.
  std::vector<std::string> Faults() const;

  // Reads a JSON array of levels. Fails only when the text is not JSON or not an array; an entry
  // that is not an object becomes an empty level so later levels keep their numbers.
  static std::optional<std::vector<LevelData>> ParseList(const std::string& jsonText,
                                                         std::string* error);
  // Writes a level list with one level per line.
  static std::string FormatList(const std::vector<LevelData>& levels);

  bool operator==(const LevelData&) const = default;
};

void from_json(const nlohmann::json& j, LevelData& data);
void to_json(nlohmann::json& j, const LevelData& data);
