/*
 * Checks how level lists are read, written and judged, and how move directions turn into steps and
 * letters. Reading is forgiving: ParseList fails only on text that is not a JSON array and
 * replaces bad members with defaults. The cell queries therefore have to cope with any size and
 * any number of codes, and Faults is where a malformed level gets named. Levels are built directly
 * for the query tests, while the parsing tests go through text. The direction tests stand apart
 * and use no level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/maze/Dir.h"
#include "game/maze/LevelData.h"

namespace {

// Takes points as given, without matching their number to x * y, so that tests can build malformed
// levels. The level number keeps its default of 0.
LevelData Make(int32_t x, int32_t y, std::vector<int32_t> points) {
  LevelData level;
  level.x = x;
  level.y = y;
  level.points = std::move(points);
  return level;
}

// With x = 3, cell (1, 1) is entry 1 + 3 * 1 = 4, the code 3. Of the six codes, the wall 0 and the
// hole 3 are left out of the floor count, and the start cell counts as floor, which gives 4.
TEST(LevelDataTest, ParseListReadsEntriesInOrder) {
  std::string error;
  auto levels = LevelData::ParseList(
      R"([{"level":1,"x":3,"y":2,"points":[2,1,1,0,3,1]},{"level":2,"x":1,"y":1,"points":[2]}])",
      &error);
  ASSERT_TRUE(levels) << error;
  ASSERT_EQ(levels->size(), 2u);
  const LevelData& first = (*levels)[0];
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.x, 3);
  EXPECT_EQ(first.y, 2);
  EXPECT_EQ(first.points, (std::vector<int32_t>{2, 1, 1, 0, 3, 1}));
  // Column c, row r is entry c + x * r.
  EXPECT_EQ(first.CodeAt(0, 0), 2);
  EXPECT_EQ(first.CodeAt(2, 0), 1);
  EXPECT_EQ(first.CodeAt(0, 1), 0);
  EXPECT_EQ(first.CodeAt(1, 1), 3);
  EXPECT_FALSE(first.IsFloorAt(1, 1));  // a hole is not floor
  EXPECT_EQ(first.FloorCount(), 4);
  EXPECT_EQ((*levels)[1].FloorCount(), 1);
}

TEST(LevelDataTest, ReadingIsLenient) {
  std::string error;
  // Missing members and members of the wrong type keep their defaults; a code that is not a
  // whole number reads as a wall; an entry that is not an object keeps its place in the list.
  auto levels = LevelData::ParseList(
      R"([{"x":"3","y":1,"points":[2,"1",1.5,1]}, 7, {"level":3,"x":2,"y":1,"points":[2,1],)"
      R"("extra":true}, {"x":99999999999,"y":-1}])",
      &error);
  ASSERT_TRUE(levels) << error;
  ASSERT_EQ(levels->size(), 4u);
  EXPECT_EQ((*levels)[0].level, 0);
  EXPECT_EQ((*levels)[0].x, 0);
  EXPECT_EQ((*levels)[0].y, 1);
  EXPECT_EQ((*levels)[0].points, (std::vector<int32_t>{2, 0, 0, 1}));
  // The bare 7 becomes an empty level instead of being dropped. Dropping it would shift every
  // later entry, and the position in the list would no longer fit.
  EXPECT_EQ((*levels)[1], LevelData{});
  EXPECT_EQ((*levels)[2].level, 3);
  EXPECT_EQ((*levels)[2].points.size(), 2u);
  EXPECT_EQ((*levels)[3].x, 0);  // out of int32 range
  EXPECT_EQ((*levels)[3].y, -1);
}

// Broken text and valid JSON of the wrong kind get different messages. The error pointer is
// optional, so each case runs again with null and must fail just the same.
TEST(LevelDataTest, ParseListRejectsTextThatIsNoList) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "the level list is not valid JSON"},
      {"[{\"x\":1,", "the level list is not valid JSON"},
      {"{\"x\":1}", "the level list is not a JSON array"},
      {"42", "the level list is not a JSON array"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LevelData::ParseList(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_FALSE(LevelData::ParseList(c.text, nullptr)) << c.text;
  }
}

// The exact text is compared, line breaks included, so a change of layout shows up here. The level
// numbers are set by hand because they are part of the comparison after reading back.
TEST(LevelDataTest, FormatListWritesOneLevelPerLineAndReadsBack) {
  std::vector<LevelData> levels = {Make(2, 1, {2, 1}), Make(3, 1, {1, 2, 3})};
  levels[0].level = 1;
  levels[1].level = 2;
  std::string text = LevelData::FormatList(levels);
  EXPECT_EQ(text,
            "[\n{\"level\":1,\"x\":2,\"y\":1,\"points\":[2,1]},\n"
            "{\"level\":2,\"x\":3,\"y\":1,\"points\":[1,2,3]}\n]\n");
  auto back = LevelData::ParseList(text, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, levels);
}

TEST(LevelDataTest, CodeAtNeverReadsOutsidePoints) {
  // 3 x 2 needs six codes; only five are there.
  LevelData level = Make(3, 2, {2, 1, 1, 1, 1});
  EXPECT_EQ(level.CodeAt(1, 1), 1);
  EXPECT_EQ(level.CodeAt(2, 1), 0);  // missing cell counts as a wall
  EXPECT_EQ(level.CodeAt(-1, 0), 0);
  EXPECT_EQ(level.CodeAt(0, -1), 0);
  // Entry 3 + 3 * 0 = 3 exists and holds a 1, so checking the index against the list alone would
  // return the wrong cell. The column has to be checked against x first.
  EXPECT_EQ(level.CodeAt(3, 0), 0);  // past the row, not the next row's first cell
  EXPECT_EQ(level.CodeAt(0, 2), 0);
  EXPECT_EQ(level.FloorCount(), 5);

  // Codes past x * y are not part of the field.
  LevelData longer = Make(2, 1, {2, 1, 1, 2});
  EXPECT_EQ(longer.FloorCount(), 2);
  EXPECT_EQ(longer.StartCount(), 1);

  // Enormous sizes with a short list stay cheap and safe.
  LevelData huge = Make(2000000000, 2000000000, {1, 2, 1});
  // The index here is about 4 * 10^18, far beyond 32 bits, so it needs 64-bit arithmetic. Counting
  // must likewise walk the three codes present and not the x * y cells.
  EXPECT_EQ(huge.CodeAt(1999999999, 1999999999), 0);
  EXPECT_EQ(huge.CodeAt(1, 0), 2);
  EXPECT_EQ(huge.FloorCount(), 3);
  ASSERT_TRUE(huge.StartCell());
  EXPECT_EQ(*huge.StartCell(), std::make_pair(1, 0));

  LevelData negative = Make(-3, 2, {2, 1, 1, 1, 1, 1});
  // A negative size has no cells at all, even though six codes are there.
  EXPECT_EQ(negative.CodeAt(0, 0), 0);
  EXPECT_EQ(negative.FloorCount(), 0);
  EXPECT_FALSE(negative.StartCell());
}

// The starts are entries 0 and 4. The later one wins, and 4 = 1 + 3 * 1 makes it column 1, row 1.
TEST(LevelDataTest, StartCellIsTheLastStartInReadingOrder) {
  LevelData level = Make(3, 2, {2, 1, 1, 1, 2, 1});
  ASSERT_TRUE(level.StartCell());
  EXPECT_EQ(*level.StartCell(), std::make_pair(1, 1));
  EXPECT_EQ(level.StartCount(), 2);
}

// A level can have several faults, listed with the count of codes before the start cell. A bad
// size is reported alone: the 65 x 2 field has no codes and no start either, yet only its size is
// named, since the other checks mean nothing without a usable size.
TEST(LevelDataTest, FaultsNameWhatIsWrong) {
  struct Case {
    const char* name;
    LevelData level;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"sound", Make(3, 2, {2, 1, 1, 0, 3, 1}), {}},
      {"short points", Make(3, 2, {2, 1, 1, 1, 1}), {"points has 5 codes, needs 6"}},
      {"long points", Make(2, 1, {2, 1, 1}), {"points has 3 codes, needs 2"}},
      {"no start", Make(2, 2, {1, 1, 0, 1}), {"no start cell"}},
      {"two starts", Make(2, 2, {2, 1, 0, 2}), {"2 start cells"}},
      {"short and no start", Make(2, 2, {1}), {"points has 1 code, needs 4", "no start cell"}},
      {"negative size", Make(-1, 3, {}), {"negative size (x = -1, y = 3)"}},
      {"negative rows", Make(2, -2, {2, 1}), {"negative size (x = 2, y = -2)"}},
      {"empty field", Make(0, 4, {}), {"empty field (x = 0, y = 4)"}},
      {"too large", Make(65, 2, {}), {"field 65 x 2 is larger than 64 x 64"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.level.Faults(), c.faults) << c.name;
  }
}

TEST(DirTest, StepsAndLetters) {
  struct Case {
    Dir dir;
    int32_t value;
    int32_t dc;
    int32_t dr;
    char letter;
  };
  const Case cases[] = {
      {Dir::Left, 0, -1, 0, 'L'},
      {Dir::Right, 1, 1, 0, 'R'},
      {Dir::Up, 2, 0, -1, 'U'},  // rows are counted from the top
      {Dir::Down, 3, 0, 1, 'D'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int32_t>(c.dir), c.value);
    EXPECT_EQ(DirStep(c.dir).dc, c.dc) << c.letter;
    EXPECT_EQ(DirStep(c.dir).dr, c.dr) << c.letter;
    EXPECT_EQ(DirLetter(c.dir), c.letter);
    EXPECT_EQ(DirFromLetter(c.letter), c.dir);
  }
  EXPECT_EQ(DirFromLetter('x'), std::nullopt);
  // Lower-case letters are accepted, and the space and comma are skipped, so writing the moves
  // back gives the plain form RDLU. Any other character makes the whole text fail, as the X does
  // below, rather than returning the moves before it.
  auto dirs = DirsFromLetters("RD lu,");
  ASSERT_TRUE(dirs);
  EXPECT_EQ(*dirs, (std::vector<Dir>{Dir::Right, Dir::Down, Dir::Left, Dir::Up}));
  EXPECT_EQ(DirsToLetters(*dirs), "RDLU");
  EXPECT_FALSE(DirsFromLetters("RX"));
}

}  // namespace
