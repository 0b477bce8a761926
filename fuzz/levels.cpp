// The level list (data/levels.json, or a list a level tool reads): a list that reads is written
// one level per line and reads again to the same levels; every level's faults and start cell
// come out without reading outside its tiles.
#include "FuzzSupport.h"
#include "game/maze/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  std::string error;
  auto levels = LevelData::ParseList(fuzz_support::Text(data, size), &error);
  if (!levels) {
    Check(!error.empty(), "a refused list says why");
    return 0;
  }
  for (const LevelData& level : *levels) {
    const auto faults = level.Faults();
    Check(level.FieldCodeCount() <= level.points.size(),
          "the field holds no more codes than given");
    if (faults.empty()) {
      auto start = level.StartCell();
      Check(start.has_value() && level.IsFloorAt(start->first, start->second),
            "a sound level starts on a floor tile");
      Check(level.FloorCount() > 0, "a sound level has floor to paint");
    }
  }
  auto again = LevelData::ParseList(LevelData::FormatList(*levels), &error);
  Check(again.has_value(), "a list written back reads again");
  Check(*again == *levels, "a list written back reads to the same levels");
  return 0;
}
