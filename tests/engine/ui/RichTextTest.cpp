/*
 * Checks the two steps from marked-up text to lines. RichText::Parse cuts a string into runs that
 * carry a colour, a size and a bold flag, and TextLayout::Build spreads those runs over lines of a
 * given width. Widths come from an estimating measurer, so the expected breaks can be worked out
 * by hand and no App or canvas is needed.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiContext.h"

namespace {

using engine::Color;
using engine::ui::RichText;
using engine::ui::TextRun;

// The base colour handed to Parse: text outside a colour tag must come back in it.
const Color kInk = Color::Rgb(0x333333);

struct RunWant {
  std::string text;
  uint32_t rgb;
  float size;
  bool bold = false;
};

struct ParseCase {
  const char* text;
  std::vector<RunWant> runs;
};

TEST(RichText, ParsesTheGameTags) {
  // Tags nest: closing the size inside the red text brings back 44 but keeps the red for "c". A
  // rejected tag does not split its surroundings, so "a</color>b" stays a single run. Number
  // parsers of the C library accept "nan" and "inf", which is why those sizes have cases of their
  // own.
  const ParseCase cases[] = {
      {"plain", {{"plain", 0x333333, 44}}},
      {"12.34<size=34>元</size>", {{"12.34", 0x333333, 44}, {"元", 0x333333, 34}}},
      {" <color=#ffde00>小明</color> 成功提现<color=#ffde00>1.5</color>元!",
       {{" ", 0x333333, 44},
        {"小明", 0xffde00, 44},
        {" 成功提现", 0x333333, 44},
        {"1.5", 0xffde00, 44},
        {"元!", 0x333333, 44}}},
      {"<color=#ff0000>a<size=20>b</size>c</color>d",
       {{"a", 0xff0000, 44}, {"b", 0xff0000, 20}, {"c", 0xff0000, 44}, {"d", 0x333333, 44}}},
      {"<b>粗</b>细", {{"粗", 0x333333, 44, true}, {"细", 0x333333, 44}}},
      // Unclosed tags last to the end; stray end tags, unknown and malformed tags stay text.
      {"<color=#00ff00>绿", {{"绿", 0x00ff00, 44}}},
      {"a</color>b", {{"a</color>b", 0x333333, 44}}},
      {"<i>x</i>", {{"<i>x</i>", 0x333333, 44}}},
      {"<color=red>x", {{"<color=red>x", 0x333333, 44}}},
      {"<size=-3>x", {{"<size=-3>x", 0x333333, 44}}},
      {"<size=nan>x", {{"<size=nan>x", 0x333333, 44}}},
      {"<size=inf>x", {{"<size=inf>x", 0x333333, 44}}},
      {"1 < 2", {{"1 < 2", 0x333333, 44}}},
  };
  for (const auto& c : cases) {
    auto runs = RichText::Parse(c.text, kInk, 44, false);
    // This has to be an ASSERT, because the loop below indexes both lists by the same i and would
    // read past the shorter one.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
      EXPECT_EQ(runs[i].color, Color::Rgb(c.runs[i].rgb)) << c.text << " run " << i;
      EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << c.text << " run " << i;
      EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text << " run " << i;
    }
  }
}

TEST(RichText, AlphaColoursAndStripping) {
  auto runs = RichText::Parse("<color=#ff000080>x</color>", kInk, 10, false);
  ASSERT_EQ(runs.size(), 1u);
  // Two further hex digits give the alpha: 80 is 128 of 255, about 0.5.
  EXPECT_NEAR(runs[0].color.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(RichText::Strip("0.00<size=34>元</size>"), "0.00元");
}

// Lines of a laid-out text, as strings.
std::vector<std::string> Lines(const std::string& text, float width) {
  engine::ui::EstimateMeasurer m;  // Chinese 1 em, Latin 0.55 em, space 0.3 em
  auto block =
      engine::ui::TextLayout::Build(RichText::Parse(text, kInk, 10, false), width, 10, 1, m);
  // A line's runs are joined and their styles dropped, so text split by a tag compares like plain
  // text. A line without runs becomes an empty string, which is what a doubled line break must
  // leave.
  std::vector<std::string> out;
  for (auto& line : block.lines) {
    std::string s;
    for (auto& run : line.runs) s += run.text;
    out.push_back(s);
  }
  return out;
}

struct WrapCase {
  const char* what;
  const char* text;
  float width;
  std::vector<std::string> lines;
};

TEST(TextLayout, BreaksChineseLinesAndKeepsPunctuationAndWordsTogether) {
  // At size 10 a Chinese character is 10 units wide, a Latin letter 5.5 and a space 3. A width of
  // 35 therefore holds three characters. "ab cd" takes 4 × 5.5 + 3 = 25, and a further " ef" would
  // reach 39, over the 30 allowed; the space at that break is in neither line. The ten-letter word
  // takes 55 and still is not cut.
  const WrapCase cases[] = {
      {"between any two characters", "一二三四五六", 35, {"一二三", "四五六"}},
      {"no wrapping without a width", "一二三四五六", 0, {"一二三四五六"}},
      {"a comma never starts a line", "一二三，四", 30, {"一二", "三，四"}},
      {"an opening quote never ends a line", "一二“三”", 30, {"一二", "“三”"}},
      {"Latin words break at spaces", "ab cd ef", 30, {"ab cd", "ef"}},
      {"a word longer than the line stays whole", "abcdefghij", 30, {"abcdefghij"}},
      {"line breaks are kept", "一\n\n二", 100, {"一", "", "二"}},
      {"mixed runs wrap as one text", "一<color=#ff0000>二三</color>四", 25, {"一二", "三四"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.what;
}

TEST(TextLayout, LinesStackDownwardsAndTheLargestRunSetsTheLineHeight) {
  engine::ui::EstimateMeasurer m;
  auto block = engine::ui::TextLayout::Build(
      RichText::Parse("一<size=20>二</size>\n三", kInk, 10, false), 0, 10, 1, m);
  ASSERT_EQ(block.lines.size(), 2u);
  EXPECT_GT(block.lines[0].height, block.lines[1].height);
  // A line's top is measured downwards from the top of the block, so the second begins exactly
  // where the first ends.
  EXPECT_FLOAT_EQ(block.lines[1].top, block.lines[0].height);
  // The widest line sets the block's width: 10 for the first character plus 20 for the enlarged
  // one, against 10 on the second line.
  EXPECT_FLOAT_EQ(block.width, 30);
  EXPECT_FLOAT_EQ(block.height, block.lines[0].height + block.lines[1].height);
}

}  // namespace
