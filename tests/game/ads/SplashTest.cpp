// The splash scene on the scripted ad network: the main scene loaded behind it, the splash ad
// asked for, shown and ending the phase, the 5 s step, the phase without network or without an
// ad, the SDK that starts late, the ad that loads too late or is closed early, and the hand-off
// once the game is ready.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "bridge/standin/AdsStandin.h"
#include "engine/App.h"
#include "engine/Reachability.h"
#include "engine/SceneManager.h"
#include "game/ads/SplashADSample.h"
#include "game/ads/SplashScene.h"
#include "game/app/gameRoot.h"
#include "game/config/XMLRoot.h"
#include "game/player/NetLiving.h"
#include "game/util/CFunc.h"
#include "support/World.h"

namespace {

using bridge::standin::AdsStandin;
using Format = AdsStandin::Format;
using engine::Reachability;

constexpr float kDt = testing_support::World::kDt;

// The splash scene over the start-up frame and its configuration holder (made at once here, as
// the main scene would make them), with a stand-in main scene that only notes it was built.
struct SplashWorld : testing_support::World {
  SplashADSample* splash = nullptr;
  bool mainBuilt = false;

  explicit SplashWorld(AdsStandin::Script script = {}, bool online = true)
      : World(testing_support::WorldOptions()
                  .CaptureLog()
                  .Services(testing_support::kCAnalytics | testing_support::kXMLRoot)
                  .Ads()) {
    Network().SetScript(script);
    Reachability::Override(app, online ? Reachability::State::ReachableViaLocalAreaNetwork
                                       : Reachability::State::NotReachable);
    engine::SceneManager::AddScene(app, "TestMain", [this](engine::App&) { mainBuilt = true; });
    splash = &BuildSplashScene(app, "TestMain");
  }

  // The main scene says the game is ready (its player object exists).
  void GameReady() { root->HeroPlayer = std::make_unique<NetLiving>(); }
  bool Over() const { return root->splashIsClose; }
  bool HandedOff() const { return SplashADSample::inst == nullptr; }
  std::string Stored() const { return CFunc::PPGetString(SplashADSample::kNotShowSplashAdKey); }
  // Steps until pred holds or the game time passes until; the game time it held at (or -1).
  float RunUntil(const std::function<bool()>& pred, float until = 20) {
    while (!pred()) {
      if (app.Time() > until) return -1;
      app.Step(kDt);
    }
    return app.Time();
  }
  void RunTo(float t) {
    while (app.Time() < t) app.Step(kDt);
  }
};

TEST(Splash, TheAdEndsThePhaseWithItsImpressionAndTheSplashGoesOnceTheGameIsReady) {
  SplashWorld w;  // the SDK up after 0.3 s, the ad in 1.5 s later
  w.app.Step(kDt);
  EXPECT_EQ(w.Stored(), "0");
  EXPECT_EQ(w.JavaCallCount("initAds"), 1u);
  ASSERT_TRUE(w.splash->async);
  w.app.Step(kDt);
  EXPECT_TRUE(w.mainBuilt) << "the main scene loads in the background from the start";
  EXPECT_TRUE(w.splash->async->isDone);

  const float over = w.RunUntil([&] { return w.Over(); });
  EXPECT_NEAR(over, 1.8f, 0.1f) << "the start-up waits for the ad";
  EXPECT_EQ(w.JavaCallCount("loadSplash"), 1u);
  EXPECT_EQ(w.JavaCallCount("showSplash"), 1u);
  EXPECT_TRUE(w.splash->isLoadAd);
  EXPECT_TRUE(w.splash->loadover);
  EXPECT_EQ(w.EventCount("launchshouldshow_adjust"), 1u);
  // Over, but the splash stays (and the stored flag says so) until the game is ready.
  w.RunTo(3);
  EXPECT_FALSE(w.HandedOff());
  EXPECT_EQ(w.Stored(), "0");
  w.GameReady();
  w.app.Step(kDt);
  w.app.Step(kDt);
  EXPECT_TRUE(w.HandedOff());
  EXPECT_EQ(w.Stored(), "1");
  EXPECT_EQ(w.app.Find("SplashADSample"), nullptr);
  // The 5 s step died with the splash; nothing more is asked of the SDK.
  w.RunTo(7);
  EXPECT_EQ(w.JavaCallCount("showSplash"), 1u);
}

TEST(Splash, AFailedLoadEndsThePhaseAtOnce) {
  AdsStandin::Script script;
  script.fill[static_cast<size_t>(Format::Splash)] = false;
  SplashWorld w(script);
  const float over = w.RunUntil([&] { return w.Over(); });
  EXPECT_NEAR(over, 1.8f, 0.1f);
  EXPECT_TRUE(w.splash->loadover);
  EXPECT_EQ(w.Stored(), "1");
  EXPECT_EQ(w.JavaCallCount("showSplash"), 0u);
}

// No network: the phase ends in the first frame and no splash is asked for; the splash itself
// goes only after the 5 s step, even when the game is ready long before.
TEST(Splash, WithoutNetworkThePhaseEndsAtOnceAndTheSplashGoesAfterFiveSeconds) {
  SplashWorld w({}, false);
  w.app.Step(kDt);
  EXPECT_TRUE(w.Over());
  EXPECT_EQ(w.Stored(), "1");
  EXPECT_FALSE(w.splash->loadover);
  EXPECT_EQ(w.JavaCallCount("initAds"), 1u);
  w.GameReady();
  w.RunTo(4.9f);
  EXPECT_FALSE(w.HandedOff());
  const float gone = w.RunUntil([&] { return w.HandedOff(); });
  EXPECT_NEAR(gone, 5.f, 0.1f);
  EXPECT_EQ(w.JavaCallCount("loadSplash"), 0u);
  EXPECT_EQ(w.EventCount("launchshouldshow_adjust"), 0u);
}

TEST(Splash, WithTheSplashAdOffThePhaseIsOverInTheFirstFrame) {
  SplashWorld w;
  w.splash->openSplashAd = false;
  w.app.Step(kDt);
  EXPECT_TRUE(w.Over());
  EXPECT_TRUE(w.splash->loadover);
  EXPECT_EQ(w.Stored(), "1");
  w.RunTo(6);
  EXPECT_EQ(w.JavaCallCount("loadSplash"), 0u);
  EXPECT_EQ(w.JavaCallCount("initAds"), 1u);
}

// An SDK that starts after 3 s: the ad is asked for then, shown at 4 s, and the 5 s step
// changes nothing.
TEST(Splash, ALateSdkIsWaitedForAndItsAdShownWithinTheFiveSeconds) {
  AdsStandin::Script script;
  script.initDelaySeconds = 3;
  script.loadDelaySeconds = 1;
  SplashWorld w(script);
  w.RunTo(2.9f);
  EXPECT_EQ(w.JavaCallCount("loadSplash"), 0u);
  EXPECT_FALSE(w.Over());
  EXPECT_NEAR(w.RunUntil([&] { return w.JavaCallCount("loadSplash") == 1; }), 3.f, 0.1f);
  EXPECT_NEAR(w.RunUntil([&] { return w.Over(); }), 4.f, 0.1f);
  w.RunTo(6);
  EXPECT_TRUE(w.splash->isLoadAd);
  EXPECT_TRUE(w.splash->loadover);
  EXPECT_EQ(w.Stored(), "0") << "still ends with the hand-off, not the 5 s step";
  EXPECT_EQ(w.JavaCallCount("showSplash"), 1u);
}

// An ad that has not loaded after 5 s is no longer waited for; when it comes later (after the
// hand-off) it is still shown.
TEST(Splash, AnAdLaterThanFiveSecondsIsNotWaitedForButStillShown) {
  AdsStandin::Script script;
  script.loadDelaySeconds = 6;
  SplashWorld w(script);
  w.GameReady();
  EXPECT_NEAR(w.RunUntil([&] { return w.Over(); }), 5.f, 0.1f);
  EXPECT_EQ(w.Stored(), "1");
  w.app.Step(kDt);
  EXPECT_TRUE(w.HandedOff());
  EXPECT_NEAR(w.RunUntil([&] { return w.JavaCallCount("showSplash") == 1; }), 6.3f, 0.1f);
}

// The viewer closes the splash ad a second into its countdown: the phase ended with its
// impression already, the close changes nothing, and the hand-off comes with the game.
TEST(Splash, AnAdClosedEarlyLeavesThePhaseOverAndTheHandOffToTheGame) {
  SplashWorld w;
  std::vector<AdsStandin::Presentation> shown;
  w.Network().presenter = [&](const AdsStandin::Presentation& p) { shown.push_back(p); };
  w.RunUntil([&] { return w.Over(); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].adtype, "splash");
  EXPECT_GT(shown[0].seconds, 1.f);
  w.RunTo(w.app.Time() + 1);
  w.Network().Dismiss(Format::Splash, false);
  EXPECT_FALSE(w.Network().IsShowing(Format::Splash));
  w.RunTo(6);
  EXPECT_TRUE(w.Over());
  EXPECT_FALSE(w.HandedOff());
  w.GameReady();
  EXPECT_GE(w.RunUntil([&] { return w.HandedOff(); }), 6.f);
  EXPECT_EQ(w.Stored(), "1");
}

TEST(Splash, AConfigurationFailureStillHandsOff) {
  SplashWorld w;
  w.RunUntil([&] { return w.Over(); });
  w.xml->loaderror = true;
  w.app.Step(kDt);
  w.app.Step(kDt);
  EXPECT_TRUE(w.HandedOff());
}

TEST(Splash, WithoutANextSceneTheSplashLogsAndDoesNothing) {
  SplashWorld w;
  w.splash->nextSceneName.clear();
  w.RunTo(6);
  EXPECT_TRUE(w.log->Contains("请设置下一个要显示的场景名称"));
  EXPECT_EQ(w.JavaCallCount("initAds"), 0u);
  EXPECT_FALSE(w.Over());
  EXPECT_FALSE(w.mainBuilt);
}

TEST(Splash, ASecondStartStoresThatItsPhaseIsNotOverAgain) {
  SplashWorld w;
  w.splash->openSplashAd = false;
  w.GameReady();
  w.RunUntil([&] { return w.HandedOff(); });
  ASSERT_EQ(w.Stored(), "1");
  SplashADSample& again = BuildSplashScene(w.app, "TestMain");
  again.openSplashAd = true;
  w.Network().SetFill(Format::Splash, false);
  w.app.Step(kDt);
  EXPECT_EQ(w.Stored(), "0");
  w.RunUntil([&] { return w.Stored() == "1"; });
  // Its phase over, the second splash hands off too; it is gone then, so it is not read again.
  EXPECT_GE(w.RunUntil([&] { return w.HandedOff(); }), 0.f);
}

}  // namespace
