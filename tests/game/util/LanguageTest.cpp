/*
 * Checks text lookup by number and the filling of numbered places. GetLang takes the format from
 * the langXML table of the XMLRoot component and gives an empty string when the loader or the
 * entry is missing; Format does the substitution and can be called without a table.
 */
#include <gtest/gtest.h>

#include "UtilFixture.h"
#include "engine/Object.h"
#include "game/config/XMLRoot.h"
#include "game/util/Language.h"

namespace {

using util_test::UtilFixture;

class LanguageTest : public UtilFixture {};

TEST_F(LanguageTest, EmptyTableFindsNothing) {
  EXPECT_EQ(Language::GetLang(1), "");  // no loader at all
  App().CreateObject("root")->AddComponent<XMLRoot>();
  EXPECT_EQ(Language::GetLang(1, {"x"}), "");  // the game never fills the table
  EXPECT_EQ(Language::GetNowLangue(), "zh");
}

TEST_F(LanguageTest, ArgumentsGoIntoTheirNumberedPlaces) {
  auto& root = App().CreateObject("root")->AddComponent<XMLRoot>();
  root.langXML[7] = "第{0}关, 奖励{1}元";
  EXPECT_EQ(Language::GetLang(7, {"12", "0.30"}), "第12关, 奖励0.30元");
  EXPECT_EQ(Language::GetLang(8, {"12"}), "");

  // Doubled braces give literal ones, a width pads on the left and a negative one on the right.
  // Width counts characters, not UTF-8 bytes: two Chinese characters in width 3 get one space. A
  // format after the colon is ignored, and a place with no argument or a malformed one stays as
  // written.
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{{0}} is {0}", {"x"}, "{0} is x"},
      {"[{0,4}][{0,-4}]", {"ab"}, "[  ab][ab  ]"},
      {"[{0,3}]", {"中文"}, "[ 中文]"},
      {"{0:N2}", {"3"}, "3"},
      {"{2} missing", {"a"}, "{2} missing"},
      {"{x} {0", {"a"}, "{x} {0"},
      {"no places", {}, "no places"},
  };
  for (const auto& c : cases) EXPECT_EQ(Language::Format(c.format, c.args), c.expected) << c.format;
}

}  // namespace
