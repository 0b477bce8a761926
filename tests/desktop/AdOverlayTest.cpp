// The desktop ad overlay over the shipped interface: a rewarded video drawn as a full-screen
// card with its countdown, a click on the card counted, closing before the end forfeiting the
// reward and after the end paying it; the banner as a strip; a screenshot of the video card.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AdsStandin.h"
#include "desktop/AdOverlay.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/ads/AdsManager.h"
#include "game/app/UIMain.h"
#include "support/ShippedUi.h"
#include "support/TempDir.h"

namespace {

using bridge::standin::AdsStandin;
using Format = AdsStandin::Format;
constexpr float kDt = 1.f / 60;

struct OverlayWorld {
  // Must stay ahead of app, whose initializer already asks for the folder's path.
  testing_support::TempDir dir;
  engine::App app{engine::AppOptions{.persistentDir = dir.Path()}};
  engine::Object* ui = nullptr;
  ORBSDK::AdsManager* ads = nullptr;
  desktop::AdOverlay* overlay = nullptr;
  std::vector<std::string> events;

  OverlayWorld() {
    app.SetScreenSize(720, 1280);
    testing_support::RegisterShippedAtlases(app);
    nlohmann::json layout =
        nlohmann::json::parse(*engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui"));
    // The layout is built without its panels; the tests look up just the overlay's own elements.
    layout["panels"] = nlohmann::json::array();
    std::string error;
    ui = engine::ui::BuildLayout(app, layout, nullptr, &error);
    ui->AddComponent<UIMain>();
    ads = &app.CreateObject("AdsManager")->AddComponent<ORBSDK::AdsManager>();
    overlay = &desktop::AdOverlay::Install(app);
    // Starts from the current script and changes four fields, so the others keep their values. It
    // is set before Init so that the short delays apply to the first load.
    AdsStandin::Script s = AdsStandin::Current()->GetScript();
    s.initDelaySeconds = 0.1f;
    s.loadDelaySeconds = 0.2f;
    s.rewardSeconds = 3;
    s.ecpm = "18.5";
    AdsStandin::Current()->SetScript(s);
    ads->onRewardComplete.push_back([this] { events.push_back("complete"); });
    ads->onRewardInterrupt.push_back([this] { events.push_back("interrupt"); });
    ads->onRewardClick.push_back([this] { events.push_back("click"); });
    ads->Init();
    // Loading takes game time, so the app is stepped until a video is available and a test can
    // show one right away.
    app.StepUntil([&] { return ads->IsAvailableRewardVideo(); }, 600, kDt);
  }
  // A missing element fails the test but returns from Tap alone; the caller carries on.
  void Tap(const std::string& name) {
    engine::Object* o = engine::ui::FindElement(*ui, name);
    ASSERT_TRUE(o) << name;
    auto r = o->GetComponent<engine::ui::RectTransform>()->WorldRect();
    // The rectangle is in canvas units while input is in screen pixels, so the centre is converted
    // first.
    auto px = engine::ui::Ui(app).canvas->CanvasToScreen(r.Center());
    app.GetInput().FingerDown(0, px);
    // Press and release fall in separate frames, so the interface sees one and then the other.
    app.Step(kDt);
    app.GetInput().FingerUp(0, px);
    app.Step(kDt);
  }
};

TEST(AdOverlay, AVideoShowsItsCountdownAndPaysOnlyWhenWatchedToTheEnd) {
  for (bool waitForEnd : {false, true}) {
    SCOPED_TRACE(waitForEnd ? "watched" : "skipped");
    OverlayWorld w;
    w.ads->ShowRewardVideo("sc_PassLevel");
    w.app.Step(kDt);
    ASSERT_TRUE(w.overlay->ViewOf(Format::Reward));
    // The 3 is the script's rewardSeconds, still whole after a single frame.
    EXPECT_EQ(engine::ui::FindElement<engine::ui::Text>(*w.ui, "adCountdown")->text,
              "3秒后可获得奖励");
    // A test ad says so, with the network's name at most: no price, no placement.
    const std::string details = engine::ui::FindElement<engine::ui::Text>(*w.ui, "adDetails")->text;
    EXPECT_TRUE(details.starts_with("测试广告")) << details;
    EXPECT_EQ(details.find("eCPM"), std::string::npos) << details;
    EXPECT_FALSE(engine::ui::FindElement(*w.ui, "adScene"));
    w.Tap("adCard");
    EXPECT_EQ(AdsStandin::Current()->Clicks(Format::Reward), 1);
    // Just past the 3 seconds of the reward. The skipped round closes after a few frames, well
    // before the end.
    if (waitForEnd) w.app.StepSeconds(3.1f, kDt);
    w.Tap("adCloseBtn");
    w.app.Step(kDt);
    EXPECT_FALSE(w.overlay->ViewOf(Format::Reward));
    EXPECT_FALSE(AdsStandin::Current()->IsShowing(Format::Reward));
    EXPECT_EQ(std::count(w.events.begin(), w.events.end(), waitForEnd ? "complete" : "interrupt"),
              1);
    // A verification id is made for the watched video and none for the one closed early.
    EXPECT_EQ(AdsStandin::Current()->VerificationIds().size(), waitForEnd ? 1u : 0u);
  }
}

// The place of a view among its parent's children: later ones are drawn above earlier ones.
int DrawOrder(const engine::Object* view) {
  int at = -1, i = 0;
  if (view && view->Parent())
    view->Parent()->ForEachChild([&](const engine::Object& c) {
      if (&c == view) at = i;
      ++i;
    });
  return at;
}

TEST(AdOverlay, TheVideoStaysAboveABannerThatComesUpWhileItShows) {
  // SDL's video is started for the screenshot, and the inner block makes sure the world is
  // destroyed before SDL_Quit.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  {
    OverlayWorld w;
    w.ads->ShowRewardVideo("sc_PassLevel");
    w.app.Step(kDt);
    w.ads->ShowBanner(false);
    w.app.StepSeconds(1.2f, kDt);
    engine::Object* video = w.overlay->ViewOf(Format::Reward);
    engine::Object* banner = w.overlay->ViewOf(Format::Banner);
    ASSERT_TRUE(video && banner);
    // DrawOrder compares places among siblings, so its numbers mean something only under the same
    // parent.
    ASSERT_EQ(video->Parent(), banner->Parent());
    EXPECT_GT(DrawOrder(video), DrawOrder(banner));
    EXPECT_TRUE(testing_support::Shoot(w.app, "ad_overlay_reward.png", 720, 1280));
  }
  SDL_Quit();
}

TEST(AdOverlay, ASplashCountsDownAndClosesByItself) {
  OverlayWorld w;
  AdsStandin::Script s = AdsStandin::Current()->GetScript();
  // The splash takes its length from interstitialSeconds, here 2.
  s.interstitialSeconds = 2;
  AdsStandin::Current()->SetScript(s);
  w.ads->LoadSplash(false);
  // Covers the 0.2 second load delay, so the splash is ready to be shown.
  w.app.StepSeconds(0.5f, kDt);
  w.ads->ShowSplash();
  w.app.Step(kDt);
  ASSERT_TRUE(w.overlay->ViewOf(Format::Splash));
  EXPECT_GT(w.overlay->SecondsLeft(Format::Splash), 1.5f);
  // Runs past the 2 seconds without a tap, so the closing can come only from the countdown.
  w.app.StepSeconds(2.2f, kDt);
  EXPECT_FALSE(w.overlay->ViewOf(Format::Splash));
  EXPECT_FALSE(AdsStandin::Current()->IsShowing(Format::Splash));
}

}  // namespace
