// Whole-file writes: atomic, visible at once, flushed to disk in the background.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/App.h"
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

// A child process that lives until the pipe it reads from is closed.
struct LiveChild {
  LiveChild() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[1]);
      char c;
      while (::read(fds[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(fds[0]);
    hold = fds[1];
  }
  ~LiveChild() {
    ::close(hold);
    ::waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  int hold = -1;
};

// The id of a process that has ended and been reaped.
pid_t GonePid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

void Put(const std::string& path, const std::string& bytes = "half") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Files, TemporariesOfEndedProcessesAreRemovedAndNoOtherFile) {
  testing_support::TempDir dir;
  LiveChild live;
  ASSERT_GT(live.pid, 0);
  const std::string gone = std::to_string(GonePid());
  const std::string own = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"prefs.json.tmp" + gone, true},
      {"gamedb/db_userdata.dat.tmp" + gone, true},                       // in a folder inside
      {"prefs.json.tmp" + own, false},                                   // this process's own write
      {"gamedb/db_userdata.dat.tmp" + std::to_string(live.pid), false},  // a running game's
      {"prefs.json", false},
      {"notes.tmp", false},
      {"notes.tmpx" + gone, false},
      {"notes.tmp0" + gone, false},
      {".tmp" + gone, false},
  };
  for (const Case& c : cases) Put(dir.File(c.name));
  // A folder of a temporary's name is no file of ours.
  std::filesystem::create_directories(dir.File("old.tmp" + gone));

  EXPECT_EQ(files::RemoveStaleTemporaries(dir.Path()), 2);
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("old.tmp" + gone)));
  EXPECT_EQ(files::RemoveStaleTemporaries(dir.Path()), 0);
  EXPECT_EQ(files::RemoveStaleTemporaries(dir.File("missing")), 0);
}

TEST(Files, TheAppsStartRemovesWhatAKilledRunLeftHalfSaved) {
  testing_support::TempDir dir;
  const std::string stale = dir.File("gamedb/db_userdata.dat.tmp" + std::to_string(GonePid()));
  Put(dir.File("prefs.json"), "{}");
  Put(stale);
  engine::App app({.persistentDir = dir.Path()});
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(dir.File("prefs.json")));
}

}  // namespace
