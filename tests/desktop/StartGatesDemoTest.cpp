// The headless demo's start: the splash stage printed before the login screen after a real wait,
// and the review build (the "review" channel, whose configuration's ad_version is the build's
// version code) stopping a new player at the real-name form, which the demo passes with its
// adult test identity on its way to the game screen.
#include <gtest/gtest.h>

#include <string>

#include "HeadlessDemo.h"
#include "game/player/UserDataStorage.h"
#include "support/TempDir.h"

namespace {

struct DemoRun {
  int code = -1;
  std::string out;
  bool sawSplash = false, passedRealName = false, reachedGameScreen = false;
  float splashSeconds = 0;
  std::string birthday;
};

DemoRun Demo(const std::string& dataDir, const std::string& channel) {
  desktop::DesktopOptions o = demo_test::DemoOptions(dataDir, 0);
  o.channel = channel;
  DemoRun r;
  const demo_test::HeadlessDemo run = demo_test::RunDemo(o, [&r](const desktop::AutoPlayer& demo) {
    r.sawSplash = demo.sawSplash;
    r.splashSeconds = demo.splashSeconds;
    r.passedRealName = demo.passedRealName;
    r.reachedGameScreen = demo.reachedGameScreen;
    if (UserDataStorage::inst) r.birthday = UserDataStorage::inst->userBirthday;
  });
  r.code = run.code;
  r.out = run.out;
  return r;
}

size_t At(const std::string& out, const std::string& line) {
  return out.find(line);
}

TEST(StartGatesDemo, TheSplashStageIsPrintedBeforeTheLoginScreenAfterARealWait) {
  testing_support::TempDir dir;
  const DemoRun r = Demo(dir.Path(), "");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.sawSplash);
  // The splash ad's load (about 1.8 s) or, without network, the 5 s step.
  EXPECT_GE(r.splashSeconds, 1.7f) << r.out;
  ASSERT_NE(At(r.out, "splash screen:"), std::string::npos) << r.out;
  EXPECT_LT(At(r.out, "splash screen:"), At(r.out, "splash phase over after")) << r.out;
  EXPECT_LT(At(r.out, "splash phase over after"), At(r.out, "login screen\n")) << r.out;
  // Not the review build: no real-name form.
  EXPECT_EQ(At(r.out, "real-name form"), std::string::npos) << r.out;
  EXPECT_TRUE(r.reachedGameScreen);
}

TEST(StartGatesDemo, TheReviewBuildStopsANewPlayerAtTheRealNameFormAndTheDemoPassesIt) {
  testing_support::TempDir dir;
  const DemoRun r = Demo(dir.Path(), "review");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.passedRealName) << r.out;
  EXPECT_TRUE(r.reachedGameScreen);
  EXPECT_LT(At(r.out, "game screen (level 1)"), At(r.out, "real-name form (review build)"));
  EXPECT_NE(At(r.out, "real-name check passed: \"验证成功!\""), std::string::npos) << r.out;
  EXPECT_EQ(r.birthday, "1990-03-07");
  // The identity itself is never printed.
  EXPECT_EQ(At(r.out, desktop::AutoPlayer::kTestCardNo), std::string::npos);
  EXPECT_EQ(At(r.out, desktop::AutoPlayer::kTestName), std::string::npos);
}

}  // namespace
