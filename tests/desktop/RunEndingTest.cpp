// How a desktop run ends and what it says: SIGTERM and SIGINT save the game as losing the focus
// does and quit with 128 + the signal; a demo stopped before it was done exits 1; a data folder
// or services database that cannot be used ends the run at once with one line naming it and what
// to do, and a damaged database is left byte for byte; a game server given alone serves the
// configuration too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/HeadlessDemo.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "game/app/UIMain.h"
#include "services/ServicesServer.h"
#include "services/SqliteStorage.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using demo_test::DemoOptions;

struct Ended {
  int code = -1;
  std::string out, err;
};

Ended RunCapturing(desktop::DesktopRunner& runner) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Ended e;
  e.code = runner.Run();
  e.out = testing::internal::GetCapturedStdout();
  e.err = testing::internal::GetCapturedStderr();
  return e;
}

Ended RunCapturing(const desktop::DesktopOptions& options) {
  desktop::DesktopRunner runner(options);
  return RunCapturing(runner);
}

bool GameScreenUp() {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), "gameUI") != open.end();
}

TEST(RunEnding, ASignalSavesTheGameAsLosingTheFocusDoesAndQuits) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    testing_support::TempDir dir;
    const fs::path saveFile = fs::path(dir.Path()) / "gamedb" / "db_userdata.dat";
    desktop::DesktopRunner runner(DemoOptions(dir.Path(), 3));
    bool raised = false;
    runner.afterFrame = [&](engine::App&) {
      if (raised || !GameScreenUp()) return;
      // Whatever was saved before is gone: only the save of the signal can bring the file back
      // (the loop ends before another frame runs).
      engine::files::FlushToDisk();
      fs::remove(saveFile);
      raised = true;
      std::raise(signal);
    };
    const Ended e = RunCapturing(runner);
    ASSERT_TRUE(raised) << e.out << e.err;
    EXPECT_EQ(e.code, 128 + signal) << e.err;
    EXPECT_NE(e.err.find(signal == SIGTERM ? "SIGTERM: saving the game and quitting"
                                           : "SIGINT: saving the game and quitting"),
              std::string::npos)
        << e.err;
    EXPECT_TRUE(fs::exists(saveFile));
    // The guard's hint for the back button did not stand in for the quit.
    EXPECT_EQ(e.err.find("demo stopped"), std::string::npos) << e.err;
  }
}

TEST(RunEnding, ADemoStoppedBeforeItWasDoneExitsOneAndSaysWhere) {
  testing_support::TempDir dir;
  desktop::DesktopOptions o = DemoOptions(dir.Path(), 3);
  o.frames = 5;
  const Ended e = RunCapturing(o);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.err.find("the demo stopped after 5 frames, before it was done; its last stage: "
                       "splash screen"),
            std::string::npos)
      << e.err;
}

// A database whose first page is overwritten: the header still says SQLite, the rest is noise.
void DamagePages(const fs::path& file) {
  std::string bytes = *engine::files::ReadAll(file.string());
  std::fill(bytes.begin() + 100, bytes.begin() + 2048, '\xab');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(RunEnding, AFolderOrDatabaseThatCannotBeUsedEndsTheRunWithOneLineAndIsLeftAsItWas) {
  struct Case {
    const char* what;
    // Prepares the data folder's place; answers the data folder to give.
    std::function<fs::path(const fs::path& tmp)> prepare;
    const char* says;
    bool databaseKept;
  };
  const Case cases[] = {
      {"a data folder below a file",
       [](const fs::path& tmp) {
         std::ofstream(tmp / "file") << "x";
         return tmp / "file" / "data";
       },
       "cannot make the data folder", false},
      {"a database that is not one",
       [](const fs::path& tmp) {
         fs::create_directories(tmp / "data" / "services");
         std::ofstream(tmp / "data" / "services" / "services.sqlite3") << "not a database at all";
         return tmp / "data";
       },
       "is damaged (it is not an SQLite database): it was left as it is; move it away", true},
      {"a database with damaged pages",
       [](const fs::path& tmp) {
         fs::create_directories(tmp / "data" / "services");
         const fs::path db = tmp / "data" / "services" / "services.sqlite3";
         { services::SqliteStorage made(db.string()); }
         for (const char* extra : {"-wal", "-shm"}) fs::remove(db.string() + extra);
         DamagePages(db);
         return tmp / "data";
       },
       "the stand-in services did not start (cannot open the database", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir tmp;
    const fs::path data = c.prepare(tmp.Path());
    const fs::path db = data / "services" / "services.sqlite3";
    const std::string before =
        c.databaseKept ? *engine::files::ReadAll(db.string()) : std::string();
    const Ended e = RunCapturing(DemoOptions(data.string(), 0));
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
    EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(c.databaseKept ? db.string() : data.string()), std::string::npos) << e.err;
    EXPECT_EQ(e.out.find("stand-in services on"), std::string::npos) << e.out;
    if (c.databaseKept) EXPECT_EQ(*engine::files::ReadAll(db.string()), before);
  }
}

// Root writes into any folder: as root the run goes in a child process that has given root up
// for "nobody" first, and the child's exit says whether the run ended as it should.
TEST(RunEnding, AReadOnlyDataFolderEndsTheRunWithOneLine) {
  testing_support::TempDir tmp;
  const fs::path data = fs::path(tmp.Path()) / "data";
  fs::create_directories(data);
  constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(tmp.Path(), kReadOnly | fs::perms::owner_write);
  fs::permissions(data, kReadOnly);
  const std::string line = "the data folder " + data.string() + " cannot be written";
  if (::geteuid() != 0) {
    const Ended e = RunCapturing(DemoOptions(data.string(), 0));
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(e.err.find(line), std::string::npos) << e.err;
  } else {
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
      const Ended e = RunCapturing(DemoOptions(data.string(), 0));
      ::_exit(e.code == 1 && e.err.find(line) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run did not end with \"" << line << "\"";
  }
  fs::permissions(data, fs::perms::owner_all);
}

// --server-url alone: the configuration comes from that server, and the demo signs in.
TEST(RunEnding, AGameServerGivenAloneAlsoServesTheConfiguration) {
  testing_support::TempDir tmp;
  services::ServicesOptions so;
  so.dataDir = (fs::path(tmp.Path()) / "services").string();
  so.adMinWatchSeconds = 0;
  so.secondsPerLevel = 0;
  services::ServicesServer server(so);
  ASSERT_TRUE(server.Start());
  desktop::DesktopOptions o = DemoOptions((fs::path(tmp.Path()) / "data").string(), 0);
  o.serverUrl = server.BaseUrl();
  const Ended e = RunCapturing(o);
  EXPECT_EQ(e.code, 0) << e.out << e.err;
  EXPECT_NE(e.out.find("game screen"), std::string::npos) << e.out;
  EXPECT_EQ(e.err.find("bad/illegal format"), std::string::npos) << e.err;
}

// A player who signed in before starts with the game server unreachable: the login screen comes
// back with the network tip, and the demo prints that text from the screen and exits 1.
TEST(RunEnding, AReturningPlayerWithoutTheServerIsToldWhyAndTheDemoSaysSo) {
  testing_support::TempDir dir;
  const std::string data = (fs::path(dir.Path()) / "data").string();
  ASSERT_EQ(RunCapturing(DemoOptions(data, 1)).code, 0);
  desktop::DesktopOptions o = DemoOptions(data, 1);
  o.serverUrl = "http://127.0.0.1:9";  // the discard port: nobody answers
  const Ended e = RunCapturing(o);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.out.find("login screen (quick login)"), std::string::npos) << e.out;
  EXPECT_NE(e.err.find("autoplay: the game says \"网络异常,请稍后再试!\""), std::string::npos)
      << e.err;
}

}  // namespace
