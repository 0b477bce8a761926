// Whole-file writes: atomic, visible at once, flushed to disk in the background.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "support/TempDir.h"

namespace {

namespace files = engine::files;

TEST(Files, AWriteReplacesTheFileAtOnceAndIsOnDiskAfterTheFlush) {
  testing_support::TempDir dir;
  const std::string path = dir.File("gamedb/db_userdata.dat");
  ASSERT_TRUE(files::WriteAtomic(path, "first", /*ownerOnly=*/true));
  ASSERT_TRUE(files::WriteAtomic(path, "second", /*ownerOnly=*/true));
  // The newest bytes are what a read sees before anything reached the disk.
  EXPECT_EQ(files::ReadAll(path).value_or(""), "second");
  EXPECT_TRUE(files::FlushToDisk());
  EXPECT_EQ(files::ReadAll(path).value_or(""), "second");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the file itself is left in its folder: no temporary beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("gamedb"))) {
    EXPECT_EQ(e.path().filename(), "db_userdata.dat");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Files, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  testing_support::TempDir dir;
  const std::string path = dir.File("prefs.json");
  ASSERT_TRUE(files::WriteAtomic(path, "kept"));
  // The temporary file cannot be made where a folder of that name stands.
  std::filesystem::create_directory(path + ".tmp" + std::to_string(::getpid()));
  std::string error;
  EXPECT_FALSE(files::WriteAtomic(path, "lost", false, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_EQ(files::ReadAll(path).value_or(""), "kept");
  // A file whose folder went before its flush has nothing to flush and is no failure.
  testing_support::TempDir gone;
  ASSERT_TRUE(files::WriteAtomic(gone.File("x/y.dat"), "z"));
  std::filesystem::remove_all(gone.File("x"));
  EXPECT_TRUE(files::FlushToDisk());
}

}  // namespace
