/*
 * Checks the guard that makes the player ask twice before the app quits. The first Quit is held
 * back and shows a toast; a second one within two seconds goes through, and a later one counts as
 * a first request again. The tests move the world's pinned clock by hand, so no real time passes.
 */
#include <gtest/gtest.h>

#include "PopupWorld.h"

namespace {

using app_test::PopupWorld;
using std::chrono::milliseconds;

struct QuitCase {
  const char* what;
  int secondAfterMs;  // < 0: no second request
  bool quits;
};

TEST(QuitGame, ASecondRequestWithinTwoSecondsQuits) {
  const QuitCase cases[] = {
      {"a single request", -1, false},
      {"a second one 1.5 s later", 1500, true},
      {"a second one 2.5 s later", 2500, false},
  };
  // A new world for each case keeps an earlier request from counting as the first one here.
  for (const auto& c : cases) {
    PopupWorld w;
    w.app.Step(1.f / 60);
    w.app.Quit();
    EXPECT_FALSE(w.app.QuitRequested()) << c.what;
    EXPECT_EQ(w.hint->centerTxt, "再按一次退出") << c.what;
    EXPECT_EQ(w.hint->tipState, 1) << c.what;
    if (c.secondAfterMs >= 0) {
      // The pinned clock and the app's frame time are advanced by the same amount. 1500 ms falls
      // inside the two seconds and quits, 2500 ms falls outside and is refused.
      w.now += milliseconds(c.secondAfterMs);
      w.app.StepSeconds(c.secondAfterMs / 1000.f);
      // Puts the toast back to its closed state, so tipState 1 afterwards can only come from a
      // newly shown hint.
      w.hint->CloseEnd();
      w.app.Quit();
      EXPECT_EQ(w.app.QuitRequested(), c.quits) << c.what;
      // Refused again: the hint shows again.
      EXPECT_EQ(w.hint->tipState, c.quits ? 0 : 1) << c.what;
      EXPECT_EQ(QuitGame::allowQuit, c.quits) << c.what;
    }
  }
}

TEST(QuitGame, TheAppsOwnQuitGoesThroughTheGuard) {
  // The restricted-account tip asks the app to quit when it is confirmed.
  PopupWorld w;
  w.app.Step(1.f / 60);
  TipsUI::ShowTips("由于异常操作，该账户已被限制", false, [&] { w.app.Quit(); });
  w.app.StepSeconds(0.3f);
  w.Tap("comfirmBtn");
  EXPECT_FALSE(w.app.QuitRequested());
  EXPECT_EQ(w.hint->centerTxt, "再按一次退出");
  // Only the pinned clock moves here, no frames are stepped, so the window is measured on that
  // clock: 800 ms is within it.
  w.now += milliseconds(800);
  w.app.Quit();
  EXPECT_TRUE(w.app.QuitRequested());
}

TEST(QuitGame, BeforeTheMainInterfaceExistsAQuitPassesAtOnce) {
  PopupWorld w(1080, 1920, /*withMain=*/false);
  w.app.Quit();
  EXPECT_TRUE(w.app.QuitRequested());
}

}  // namespace
