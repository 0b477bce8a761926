#include <gtest/gtest.h>

#include <set>

#include "UtilFixture.h"
#include "game/util/CChangeStr.h"
#include "game/util/CFunc.h"

namespace {

using util_test::UtilFixture;

class CChangeStrTest : public UtilFixture {};

// Decodes UTF-8 into code points (the texts here are valid).
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

TEST_F(CChangeStrTest, MasksAndKeyComeFromTheBuildSettings) {
  App().OverrideSetting("scrambler", nlohmann::json{{"key", 7}, {"mask1", 90}, {"mask2", 165}});
  EXPECT_EQ(CChangeStr::Key(), 7);
  EXPECT_EQ(CChangeStr::Mask1(), 90);
  EXPECT_EQ(CChangeStr::Mask2(), 165);
  // 'A' = 0x41: ((0x41 ^ 90) - 7) ^ 165 = 0xB1, the character U+00B1, two bytes of UTF-8.
  EXPECT_EQ(CChangeStr::jja("A", 7), "\xC2\xB1");
  EXPECT_EQ(CChangeStr::jje("\xC2\xB1", 7), "A");
  // Subtraction wraps in 8 bits: 0x5A ^ 90 = 0, 0 - 7 = 0xF9, 0xF9 ^ 165 = 0x5C.
  EXPECT_EQ(CChangeStr::jja("Z", 7), "\\");
}

TEST_F(CChangeStrTest, RoundTripOfTexts) {
  const int k = CChangeStr::Key();
  for (const std::string& text : std::vector<std::string>{
           "", "hello", "红包券 10000 = 1 元", "emoji 🎉 ok",
           R"({"cid":1,"token":"a&b=c","name":"玩家"})", std::string("nul\0inside", 10)}) {
    const std::string scrambled = CChangeStr::jja(text, k);
    // One character per byte of the text, each below U+0100.
    const auto cps = CodePoints(scrambled);
    ASSERT_EQ(cps.size(), text.size()) << text;
    for (uint32_t cp : cps) EXPECT_LE(cp, 0xFFu);
    EXPECT_EQ(CChangeStr::jje(scrambled, k), text) << text;
  }
}

TEST_F(CChangeStrTest, EveryByteValueRoundTripsForEveryKey) {
  for (int k : {0, 1, CChangeStr::Key(), 200, 255}) {
    std::set<int> seen;
    for (int b = 0; b < 256; ++b) {
      const uint8_t s = CChangeStr::ScrambleByte(static_cast<uint8_t>(b), k);
      seen.insert(s);
      EXPECT_EQ(CChangeStr::UnscrambleByte(s, k), b) << "k=" << k << " b=" << b;
    }
    EXPECT_EQ(seen.size(), 256u) << "k=" << k;
  }
  // Through the text form: every ASCII byte and the edges of each UTF-8 sequence length.
  std::string text;
  for (int b = 0; b < 0x80; ++b) text += static_cast<char>(b);
  text += "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
  EXPECT_EQ(CChangeStr::jje(CChangeStr::jja(text, 7), 7), text);
}

TEST_F(CChangeStrTest, ForeignTextUnscramblesWithoutBreaking) {
  const int k = CChangeStr::Key();
  // Characters beyond U+00FF and broken UTF-8 cannot come from jja: they read as '?'
  // and the result is still valid UTF-8.
  const std::string out = CChangeStr::jje("中\xFF", k);
  EXPECT_EQ(out, CFunc::ToValidUtf8(out));
  EXPECT_EQ(CChangeStr::jje("中", k), CChangeStr::jje("?", k));
}

TEST_F(CChangeStrTest, ADifferentKeyDoesNotUnscramble) {
  const std::string text = "红包券";
  EXPECT_NE(CChangeStr::jje(CChangeStr::jja(text, 7), 8), text);
}

}  // namespace
