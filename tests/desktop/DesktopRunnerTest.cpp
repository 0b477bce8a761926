// The desktop game headless: the autoplay demo against the stand-in services started
// in-process, a new player signing in and the same device coming back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/AutoPlayer.h"
#include "desktop/DesktopRunner.h"
#include "support/TempDir.h"

namespace {

desktop::DesktopOptions Headless(const std::string& dataDir, int autoplay) {
  desktop::DesktopOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.autoplay = autoplay;
  o.seed = 7;
  return o;
}

TEST(DesktopRunner, TheDemoSignsInANewPlayerAndTheDeviceComesBackWithoutTheLoginScreen) {
  testing_support::TempDir dir;
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 0));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_TRUE(runner.Autoplay()->sawLoginScreen);
    EXPECT_TRUE(runner.Autoplay()->reachedGameScreen);
    EXPECT_NE(out.find("stand-in services on http://127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("login screen"), std::string::npos) << out;
  }
  // The services keep their data in the device's folder, so the account is still there.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "services"));
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 0));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_FALSE(runner.Autoplay()->sawLoginScreen) << out;
    EXPECT_TRUE(runner.Autoplay()->reachedGameScreen);
    EXPECT_NE(out.find("returning player"), std::string::npos) << out;
  }
}

TEST(DesktopRunner, ADemoThatCannotReachItsServerFailsInsteadOfReportingSuccess) {
  testing_support::TempDir dir;
  desktop::DesktopOptions o = Headless(dir.Path(), 0);
  // Nothing listens on port 9 of loopback: the configuration cannot load.
  o.serverUrl = "http://127.0.0.1:9";
  o.cdnUrl = "http://127.0.0.1:9";
  desktop::DesktopRunner runner(o);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = runner.Run();
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("gave up waiting"), std::string::npos) << err;
}

}  // namespace
