/*
 * Compares the CFunc and Fun helpers with fixed results: record ids, number and text conversion,
 * Base64, MD5, UTF-8 repair, files and stored settings. Tests that need a clock, a folder or
 * preferences run on the shared fixture, while the pure functions are tested without it. The
 * record id counter is static and outlives a test, so the tests that use it reset it first. Bad
 * input is expected to give a plain fallback (zero, empty text or the input itself) and not an
 * exception.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "UtilFixture.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

namespace {

using util_test::UtilFixture;

// The fixture's clock stands at 2026-12-23 07:06:33 Shanghai time, which is where the stamp in the
// record ids comes from.
class CFuncTest : public UtilFixture {};

// An id is the 14-digit local time followed by a three-digit counter that returns to 001 after
// 991, not after 999.
TEST_F(CFuncTest, RecordIdsCountFrom001To991AndWrap) {
  CFunc::iRDID2 = 0;
  const std::string stamp = "20261223070633";
  EXPECT_EQ(CFunc::GetRecordID(), stamp + "001");
  // The loop makes 989 calls, which with the one before it comes to 990, so the next call yields
  // 991.
  for (int i = 2; i < 991; ++i) CFunc::GetRecordID();
  EXPECT_EQ(CFunc::GetRecordID(), stamp + "991");
  EXPECT_EQ(CFunc::GetRecordID(), stamp + "001");
  EXPECT_EQ(CFunc::GetRecordID(), stamp + "002");
}

TEST_F(CFuncTest, RecordIdUsesTheLocalWallClock) {
  CFunc::iRDID2 = 0;
  now_ = util_test::Utc(2026, 12, 31, 16, 0, 5);  // 2027-01-01 00:00:05 in Shanghai
  EXPECT_EQ(CFunc::GetRecordID(), "20270101000005001");
}

// Finds the n-th digit from the end and skips other characters: "u8a3b" gives 3, then 8. An n
// below 1 counts as 1, and too few digits give 0.
TEST(CFuncEndNumber, CountsDigitsFromTheEnd) {
  struct Case {
    const char* text;
    int n;
    int expected;
  } cases[] = {
      {"u8a3b", 1, 3}, {"u8a3b", 2, 8}, {"u8a3b", 3, 0}, {"u8a3b", 0, 3}, {"u8a3b", -4, 3},
      {"", 1, 0},      {"abc", 1, 0},   {"1234", 4, 1},  {"9", 1, 9},     {"中文7号", 1, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFunc::Get_EndNumber(c.text, c.n), c.expected) << c.text << " n=" << c.n;
  }
}

// The product is rounded to a float before the floor. Floats near 29 lie about 0.0000019 apart, so
// 28.99999916 becomes 29. Results outside 32 bits (3e7 x 100 is 3e9), NaN and infinity give 0.
TEST(CFuncFloatToInt100, MultipliesInSinglePrecision) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int factor;
    int expected;
  } cases[] = {
      {0.29f, 100, 29},     // in double the product is 28.99999916 and floors to 28
      {0.57f, 100, 57},     // 56 in double
      {0.53f, 100, 52},     // even in single precision the product stays below 53
      {0.0001f, 10000, 1},  // 0 in double
      {1.5f, 100, 150},        {-0.5f, 100, -50}, {-0.001f, 100, -1},  // floor, not truncation
      {3e7f, 100, 0},                                                  // beyond 32 bits
      {std::nanf(""), 100, 0}, {inf, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFunc::FloatToInt100(c.value, c.factor), c.expected) << c.value << " x " << c.factor;
  }
}

// A JSON string comes out without its quotes and null as empty text. For integers, outer spaces
// and one sign are accepted, but the rest must be digits and fit 32 bits, otherwise the result is
// 0.
TEST(CFuncConversions, ObjToStrAndObjToInt32) {
  using nlohmann::json;
  EXPECT_EQ(CFunc::ObjToStr(json()), "");
  EXPECT_EQ(CFunc::ObjToStr(json("红包")), "红包");
  EXPECT_EQ(CFunc::ObjToStr(json(42)), "42");
  EXPECT_EQ(CFunc::ObjToStr(std::string("x")), "x");

  struct Case {
    json value;
    int32_t expected;
  } cases[] = {
      {json(), 0},
      {json("  42 "), 42},
      {json("-7"), -7},
      {json("+3"), 3},
      {json("2147483647"), INT32_MAX},
      {json("-2147483648"), INT32_MIN},
      {json("2147483648"), 0},
      {json("99999999999999999999"), 0},
      {json("3.5"), 0},
      {json("12abc"), 0},
      {json("- 1"), 0},
      {json(""), 0},
      {json("+"), 0},
      {json(12), 12},
      {json(-12), -12},
      {json(3.5), 0},
      {json(true), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFunc::ObjToInt32(c.value), c.expected) << c.value.dump();
  }
  // Plain strings and literals are accepted as well and follow the same rules.
  EXPECT_EQ(CFunc::ObjToInt32(std::string(" 15")), 15);
  EXPECT_EQ(CFunc::ObjToInt32("8009"), 8009);
}

TEST(CFuncBase64, EncodesAndDecodesUtf8Text) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"中文", "5Lit5paH"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFunc::EncodeBase64(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(CFunc::DecodeBase64(c.encoded), c.plain) << c.encoded;
    EXPECT_EQ(CFunc::DecodeBase64_Comm(c.encoded), c.plain) << c.encoded;
  }
  // Line breaks inside the encoded text are skipped, as in wrapped Base64.
  EXPECT_EQ(CFunc::DecodeBase64("Zm9v\r\nYmFy"), "foobar");
}

// There is no partial decoding: "Zg==Zg==" comes back whole and not as "f". The cases cover wrong
// lengths, misplaced padding and characters outside the alphabet.
TEST(CFuncBase64, InvalidInputComesBackUnchanged) {
  for (const std::string bad :
       {"Zg=", "abc", "Zg==Zg==", "Z!==", "Zm9v YmF", "====", "Zg=a", "中文中文"}) {
    EXPECT_EQ(CFunc::DecodeBase64(bad), bad);
  }
}

// The result is text, so the decoded bytes also pass through UTF-8 repair; the expected three
// bytes are U+FFFD.
TEST(CFuncBase64, DecodedBytesThatAreNotUtf8AreReplaced) {
  EXPECT_EQ(CFunc::DecodeBase64("/w=="), "\xEF\xBF\xBD");  // the single byte 0xFF
}

TEST(CFuncMd5, KnownDigests) {
  EXPECT_EQ(CFunc::CommonMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(CFunc::CommonMD5("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
  // This sentence ends with a full stop and the one above does not, hence the different digest.
  EXPECT_EQ(Fun::Md5Sum("The quick brown fox jumps over the lazy dog."),
            "e4d909c290d0fb1ca068ffaddf22cbd0");
}

// A sequence cut short becomes one replacement, while bytes that cannot belong together are
// replaced singly: C0 AF gives two, ED A0 80 three. A valid character after a broken start, like
// the "a" after E4, is kept.
TEST(CFuncUtf8, MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    // Some literals are split in two because a hex escape takes in any hex digits that follow, so
    // a "b" right after \xFF would become part of the escape.
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"中文", "中文"},
      {"\xF0\x9F\x8E\x89", "\xF0\x9F\x8E\x89"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE4\xB8", "\xEF\xBF\xBD"},                              // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE4"
       "a",
       "\xEF\xBF\xBD"
       "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(CFunc::ToValidUtf8(c.in), c.out);
}

// A dot counts as the start of an extension only after the last slash, so "dir.v2/file" gives
// "file".
TEST(FunFileName, TextBetweenLastSlashAndLastDot) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"a/b/c.txt", "c"},
      {"c.tar.gz", "c.tar"},
      {"dir.v2/file", "file"},
      {"/x/y/z", "z"},
      {"file://a/db_userdata.dat", "db_userdata"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fun::GetFileName(c.path), c.name) << c.path;
}

// Works in the fixture's own folder, dir_, which is also the local path that CFunc reports.
class CFuncFilesTest : public UtilFixture {};

TEST_F(CFuncFilesTest, PathsCarryTheFilePrefix) {
  EXPECT_EQ(CFunc::GetLocalPath(), "file://" + dir_.Path());
  EXPECT_EQ(CFunc::GetFileDirectory("file:///data/gamedb/db_userdata.dat"), "/data/gamedb");
  EXPECT_EQ(CFunc::GetFileDirectory("gamedb\\sub\\a.dat"), "gamedb/sub");
  EXPECT_EQ(CFunc::GetFileDirectory("a.dat"), "");
}

TEST_F(CFuncFilesTest, WriteReadReplaceAndDelete) {
  const std::string path = CFunc::GetLocalPath() + "/gamedb/db_userdata.dat";
  EXPECT_FALSE(CFunc::FileExists(path));
  // A missing file reads as empty text, so FileExists is what tells it from an empty file.
  EXPECT_EQ(CFunc::StreamReader(path), "");

  CFunc::StreamWriter(path, std::string("第一版"));  // creates the missing folder
  EXPECT_TRUE(CFunc::FileExists(path));
  EXPECT_EQ(CFunc::StreamReader(path), "第一版");

  // The byte form replaces the whole content, leaving nothing of the longer first text.
  CFunc::StreamWriter(path, std::vector<uint8_t>{'n', 'e', 'w'});
  EXPECT_EQ(CFunc::StreamReader(path), "new");
  // Only the file itself is left in the folder: no temporary files behind.
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_.File("gamedb")))
    ++entries;
  EXPECT_EQ(entries, 1u);

  CFunc::FileDelete(path);
  EXPECT_FALSE(CFunc::FileExists(path));
  CFunc::FileDelete(path);  // already gone: ignored
}

TEST_F(CFuncFilesTest, TextIsWrittenWithoutAndReadPastAByteOrderMark) {
  const std::string path = dir_.File("bom.txt");
  // The reader drops the three mark bytes at the front, and the size of 3 further down shows that
  // the writer adds none of its own.
  CFunc::StreamWriter(path, std::string("\xEF\xBB\xBF"
                                        "abc"));
  EXPECT_EQ(CFunc::StreamReader(path), "abc");
  CFunc::StreamWriter(path, std::string("abc"));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
}

// A failed write does not throw, so a caller learns of it only by checking the file. A folder does
// not count as an existing file.
TEST_F(CFuncFilesTest, AFailedWriteIsSwallowedAndLeavesWhatWasThere) {
  // A folder where the file should be: the write cannot replace it.
  const std::string path = dir_.File("taken");
  std::filesystem::create_directory(path);
  CFunc::StreamWriter(path, std::string("text"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(CFunc::FileExists(path));
  EXPECT_EQ(CFunc::StreamReader(path), "");
  CFunc::FileDelete(path);  // not a file: left alone
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(CFuncFilesTest, StoredSettings) {
  EXPECT_EQ(CFunc::PPGetString("CN_LoginTime"), "");
  CFunc::PPSetString("CN_LoginTime", "2026-12-23 07:06:33");
  EXPECT_EQ(CFunc::PPGetString("CN_LoginTime"), "2026-12-23 07:06:33");
  // The value lands in the app's preferences under the same key, without a prefix.
  EXPECT_EQ(App().Prefs().GetString("CN_LoginTime"), "2026-12-23 07:06:33");
}

// The upper bound is exclusive, so the possible values are 3 to 6.
TEST_F(CFuncTest, RandomStaysInItsRange) {
  for (int i = 0; i < 200; ++i) {
    int v = CFunc::myRandom(3, 7);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
  }
}

}  // namespace
