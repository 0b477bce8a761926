/*
 * Tests the key-value store that keeps preferences in a JSON file, and the atomic file writes.
 * Values are set in memory and reach the disk through Save or at the end of an app frame; a second
 * store opened on the same path shows what was really written. The temporary directory is declared
 * first in each test, so it outlives the stores that use it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "engine/App.h"
#include "engine/Files.h"
#include "support/TempDir.h"

namespace {

using engine::App;

TEST(PlayerPrefsTest, ValuesSurviveARestartOfTheApp) {
  testing_support::TempDir dir;
  {
    // The inner scope destroys this App before the next one opens the same directory, so the
    // values below can only come from the file.
    App app({.persistentDir = dir.Path()});
    app.Prefs().SetString("lan_sys", "zh_android");
    app.Prefs().SetInt("IsNotShowSplashAd", 1);
    app.Prefs().SetFloat("volume", 0.5f);
    app.Step(0.016f);  // written at the end of the frame
  }
  App app({.persistentDir = dir.Path()});
  EXPECT_EQ(app.Prefs().GetString("lan_sys"), "zh_android");
  EXPECT_EQ(app.Prefs().GetInt("IsNotShowSplashAd"), 1);
  EXPECT_EQ(app.Prefs().GetFloat("volume"), 0.5f);
  EXPECT_EQ(app.Prefs().GetString("missing"), "");
  EXPECT_FALSE(app.Prefs().HasKey("missing"));
}

TEST(PlayerPrefsTest, AFailedWriteKeepsTheOldFile) {
  testing_support::TempDir dir;
  std::string file = dir.File("prefs.json");
  engine::PlayerPrefs prefs(file);
  prefs.SetString("k", "old");
  ASSERT_TRUE(prefs.Save());
  // A directory where the temporary file must go makes the next write fail.
  std::filesystem::create_directory(file + ".tmp" + std::to_string(::getpid()));
  prefs.SetString("k", "new");
  EXPECT_FALSE(prefs.Save());
  // Dirty tells that memory differs from the file, PendingWrite that a write is due. After a
  // failure the first stays true and the second turns false.
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_FALSE(prefs.PendingWrite());  // not retried every frame until something changes

  engine::PlayerPrefs reread(file);
  EXPECT_EQ(reread.GetString("k"), "old");
}

TEST(PlayerPrefsTest, AnUnreadableFileGivesAnEmptyStore) {
  testing_support::TempDir dir;
  std::string file = dir.File("prefs.json");
  // Broken JSON must not stop the game from starting: the store opens empty, and the next Save
  // replaces the file with a good one.
  ASSERT_TRUE(engine::files::WriteAtomic(file, "{not json"));
  engine::PlayerPrefs prefs(file);
  EXPECT_FALSE(prefs.HasKey("k"));
  prefs.SetInt("k", 3);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(engine::PlayerPrefs(file).GetInt("k"), 3);
}

// The file may have been edited by hand: numbers beyond the type read as the fallback.
TEST(PlayerPrefsTest, StoredNumbersOutsideTheirTypeReadAsTheFallback) {
  testing_support::TempDir dir;
  std::string file = dir.File("prefs.json");
  // The numbers sit at the edges of their types: 4294967296 is 2^32, -2147483649 is one below the
  // smallest int, and 2147483647 is the largest int.
  ASSERT_TRUE(engine::files::WriteAtomic(
      file, R"({"huge":1e300,"wide":4294967296,"unsigned":18446744073709551615,)"
            R"("low":-2147483649,"edge":2147483647,"half":2.5,"text":"7",)"
            R"("floatMax":3.4028235e38,"pastFloat":-3.4028236e38})"));
  engine::PlayerPrefs prefs(file);
  struct Case {
    const char* key;
    int whole;
    float number;
  };
  // Integers drop the fraction, so 2.5 reads as 2, and the string "7" is not converted. Floats are
  // judged after rounding: 3.4028235e38 is slightly above the largest float but rounds to it,
  // while 3.4028236e38 is past the rounding limit of about 3.40282357e38 and gives the fallback.
  const Case cases[] = {
      {"huge", -1, -1.f},
      {"wide", -1, 4294967296.f},
      {"unsigned", -1, 18446744073709551615.f},
      {"low", -1, -2147483649.f},
      {"edge", 2147483647, 2147483647.f},
      {"half", 2, 2.5f},
      {"text", -1, -1.f},
      {"floatMax", -1, std::numeric_limits<float>::max()},
      {"pastFloat", -1, -1.f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefs.GetInt(c.key, -1), c.whole) << c.key;
    EXPECT_EQ(prefs.GetFloat(c.key, -1.f), c.number) << c.key;
  }
}

TEST(FilesTest, AtomicWriteReplacesWholeFilesAndCanBeOwnerOnly) {
  testing_support::TempDir dir;
  std::string file = dir.File("gamedb/db_userdata.dat");
  ASSERT_TRUE(engine::files::WriteAtomic(file, "first version, rather long", true));
  // Shorter than the first text, so writing over the old file in place would leave its tail behind
  // and show up in ReadAll.
  ASSERT_TRUE(engine::files::WriteAtomic(file, "second", true));
  EXPECT_EQ(engine::files::ReadAll(file).value(), "second");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask keeps only the permission bits: 0600 lets the owner read and write and gives nobody
  // else access, also after the file was replaced.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int leftovers = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.File("gamedb"))) {
    (void)e;
    ++leftovers;
  }
  // One entry is the target itself; a second would be a temporary file that was not renamed or
  // removed.
  EXPECT_EQ(leftovers, 1);
  EXPECT_FALSE(engine::files::ReadAll(dir.File("missing")).has_value());
}

}  // namespace
