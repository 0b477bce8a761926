// The level list is read straight from its text; whatever the text holds, the levels are those
// that reading each entry's document with from_json gives.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/maze/LevelData.h"

namespace {

std::vector<LevelData> ThroughTheDocument(const std::string& text) {
  std::vector<LevelData> levels;
  for (const nlohmann::json& entry : nlohmann::json::parse(text)) {
    LevelData level;
    from_json(entry, level);
    levels.push_back(level);
  }
  return levels;
}

TEST(LevelListReading, ReadsWhatTheDocumentReadingReads) {
  const char* lists[] = {
      R"([])",
      R"([{"level":4,"x":2,"y":1,"points":[2,1],"solution":"R"}])",
      // Repeated members: the last one counts, even when it is of the wrong kind.
      R"([{"x":3,"x":4,"points":[1,2],"points":[2],"solution":"L","solution":7,"y":2,"y":"2"}])",
      // Members of the wrong kind, nested values where numbers belong, codes that are no int32.
      (R"([{"x":{"a":[1,2]},"y":[3],"level":2.5,"points":[2,[1,1],{"c":1},null,true,-5,)"
       R"(4294967296,"1",2147483647]}])"),
      // Entries that are not objects keep their place; unknown members are skipped whole.
      R"([7,"x",null,[1,[2]],{"extra":{"points":[9]},"points":{"x":1},"x":2},{"y":-1}])",
      R"([{"points":[1,1],"points":5}])",
  };
  for (const char* text : lists) {
    std::string error;
    std::optional<std::vector<LevelData>> read = LevelData::ParseList(text, &error);
    ASSERT_TRUE(read) << text << ": " << error;
    EXPECT_EQ(*read, ThroughTheDocument(text)) << text;
  }
}

TEST(LevelListReading, TheShippedListReadsAsItsDocument) {
  std::ifstream in(std::string(RP_SOURCE_DATA_DIR) + "/levels.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::optional<std::vector<LevelData>> read = LevelData::ParseList(text.str(), nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, ThroughTheDocument(text.str()));
}

}  // namespace
