// A cold start from the splash scene against the stand-in services: the splash screen is what
// the player sees first, the login screen comes only once the splash phase is over (the splash
// ad's impression, or without network the hand-off after the 5 s step), and the main interface
// takes the screen when the splash goes.
#include <gtest/gtest.h>

#include "engine/Reachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiContext.h"
#include "game/account/LoginUI.h"
#include "game/ads/SplashADSample.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/util/CFunc.h"
#include "services/ServicesServer.h"
#include "support/ScreenshotTest.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace {

using testing_support::Rgba;

class SplashStartTest : public testing_support::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    server_ = std::make_unique<services::ServicesServer>(
        services::ServicesOptions{.dataDir = servicesDir_.Path()});
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    world_.reset();
    server_->Stop();
    ScreenshotTest::TearDown();
  }

  void Launch(bool online) {
    const std::string url = server_->BaseUrl();
    world_ = std::make_unique<testing_support::World>(testing_support::WorldOptions()
                                                          .Screen(720, 1280)
                                                          .ServerAt(url)
                                                          .Setting("_resUrl", url)
                                                          .Setting("antiAddictionUrl", url)
                                                          .Setting("adNetworkUrl", url)
                                                          .Setting("wechatServiceUrl", url)
                                                          .MainScene());
    engine::Reachability::Override(
        world_->app, online ? engine::Reachability::State::ReachableViaLocalAreaNetwork
                            : engine::Reachability::State::NotReachable);
  }
  engine::App& App() { return world_->app; }
  static bool LoginShown() {
    return LoginUI::inst && LoginUI::inst->loginObj && LoginUI::inst->loginObj->ActiveInHierarchy();
  }
  static std::string CanvasOnScreen() {
    auto* canvas = engine::ui::CurrentUi() ? engine::ui::CurrentUi()->canvas : nullptr;
    return canvas ? canvas->GetObject().Name() : "";
  }

  testing_support::TempDir servicesDir_;
  std::unique_ptr<services::ServicesServer> server_;
  std::unique_ptr<testing_support::World> world_;
};

TEST_F(SplashStartTest, TheSplashScreenComesFirstAndTheLoginScreenAfterTheSplashAd) {
  Launch(true);
  ASSERT_TRUE(world_->StepUntil([] { return UIMain::inst != nullptr; }));
  // The main interface is built behind the splash screen, which is what is drawn.
  EXPECT_EQ(CanvasOnScreen(), "SplashCanvas");
  auto png = world_->Shoot("splash.png");
  ASSERT_TRUE(png);
  // The loading screens' layout: their cream ground, the orange logo above the game's name in
  // dark letters, where the loading screens that follow have them.
  auto cream = [](Rgba c) { return c.r > 240 && c.g > 225 && c.b > 200 && c.b < 240; };
  auto orange = [](Rgba c) { return c.r > 230 && c.g > 90 && c.g < 170 && c.b < 100; };
  auto dark = [](Rgba c) { return c.Luma() < 90; };
  EXPECT_GT(Count(*png, {0, 0, 720, 1280}, cream), 720 * 1280 / 2);
  EXPECT_GT(Count(*png, {300, 785, 420, 905}, orange), 5000);
  EXPECT_GT(Count(*png, {160, 650, 560, 730}, dark), 3000);

  ASSERT_TRUE(world_->StepUntil([] { return LoginShown(); }));
  const float loginAt = App().Time();
  EXPECT_TRUE(gameRoot::inst->splashIsClose);
  // Init (0.3 s) and the splash ad's load (1.5 s) of the stand-in network were waited for.
  EXPECT_GE(loginAt, 1.75f);
  EXPECT_LT(loginAt, 3.f);
  EXPECT_GE(world_->JavaCallCount("showSplash"), 1u);
  ASSERT_TRUE(world_->StepUntil([] { return SplashADSample::inst == nullptr; }));
  EXPECT_EQ(CanvasOnScreen(), "UIMain");
  EXPECT_EQ(App().Find("SplashCanvas"), nullptr);
}

// Without network the phase ends before the start-up frame exists, so the start-up's wait for
// splashIsClose lasts until the hand-off after the 5 s step; the splash stored its end at once.
TEST_F(SplashStartTest, WithoutNetworkTheLoginScreenWaitsForTheFiveSecondStep) {
  Launch(false);
  ASSERT_TRUE(world_->StepUntil([] { return UIMain::inst != nullptr; }));
  EXPECT_EQ(CFunc::PPGetString(SplashADSample::kNotShowSplashAdKey), "1");
  ASSERT_TRUE(world_->StepUntil([] { return LoginShown(); }));
  EXPECT_NEAR(App().Time(), 5.f, 0.1f);
  ASSERT_TRUE(world_->StepUntil([] { return SplashADSample::inst == nullptr; }));
  EXPECT_NEAR(App().Time(), 5.f, 0.1f);
  EXPECT_EQ(CanvasOnScreen(), "UIMain");
  EXPECT_EQ(world_->JavaCallCount("loadSplash"), 0u);
}

}  // namespace
