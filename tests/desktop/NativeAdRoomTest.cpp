// The native ad never covers a control: every screen shown with it (settings, both pages of the
// red packet, the tip popup) lays its buttons above the card at 9:16, 9:19.5 and 3:4; the card
// stays inside the screen and the banner does not show under it. Pictures of each screen with the
// card at each shape go to test-output.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/standin/AdsStandin.h"
#include "desktop/AdOverlay.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/account/SelfSettingUI.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "support/ScreenShapes.h"
#include "support/ScreenshotTest.h"
#include "support/World.h"

namespace {

using Format = bridge::standin::AdsStandin::Format;
using engine::ui::Rect;
namespace ts = testing_support;

struct AdRoomWorld : ts::World {
  desktop::AdOverlay* overlay = nullptr;
  SelfSettingUI* setting = nullptr;
  RedEnvelopeUI* packet = nullptr;

  AdRoomWorld(int w, int h)
      : World(ts::WorldOptions()
                  .Screen(w, h)
                  .ScriptedServer()
                  .Services(ts::kServerServices)
                  .ShippedLayout()
                  .Main()
                  .Popups()
                  .Ads()) {
    // The interface's reference size for the shape, as the start-up sets it (a wider one at 3:4).
    main->init();
    setting = Attach<SelfSettingUI>("settingUI");
    packet = Attach<RedEnvelopeUI>("packetUI");
    overlay = &desktop::AdOverlay::Install(app);
    // Full-screen pages would hide what the pictures are of.
    Network().SetFill(Format::IntersPage, false);
    Network().SetFill(Format::Interstitial, false);
    StartAds();
    vemora->LoadNativeAd();
    EXPECT_TRUE(app.StepUntil([&] { return vemora->IsAvailableNative(); }, 600, kDt));
    // The game screen's banner is up when a packet or a popup comes.
    vemora->OnShowBanner();
    app.StepSeconds(0.5f, kDt);
  }
};

using ts::ShownButtons;
constexpr auto RectOf = ts::WorldRectOf;

struct Screen {
  const char* name;
  const char* panel;
  std::function<void(AdRoomWorld&)> open;
};

const Screen kScreens[] = {
    {"settings", "settingUI", [](AdRoomWorld& w) { w.setting->InitSettingUI(); }},
    {"packet", "packetUI",
     [](AdRoomWorld& w) { w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel); }},
    {"packet_opened", "packetUI",
     [](AdRoomWorld& w) {
       w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
       w.packet->ShowAcceptView(312, 0, RedenvelopeType::None);
     }},
    {"tip", "tipsUI", [](AdRoomWorld&) { TipsUI::ShowTips("网络异常，请稍后再试", false); }},
};

class NativeAdRoom : public ts::ScreenshotTest {};

TEST_F(NativeAdRoom, NoControlOfAScreenShownWithTheNativeAdSitsUnderIt) {
  for (const ts::ScreenShape& shape : ts::kScreenShapes) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::string(screen.name) + " at " + shape.name);
      AdRoomWorld w(shape.w, shape.h);
      screen.open(w);
      // Past the pop-in and the packet's delayed close buttons.
      w.app.StepSeconds(2.5f, ts::World::kDt);
      engine::Object* card = w.overlay->ViewOf(Format::Native);
      ASSERT_TRUE(card);
      const Rect c = RectOf(*card);
      const Rect canvas = RectOf(*w.ui);
      EXPECT_GE(c.x, canvas.x);
      EXPECT_GE(c.y, canvas.y);
      EXPECT_LE(c.XMax(), canvas.XMax() + 0.5f);
      EXPECT_LE(c.YMax(), canvas.YMax() + 0.5f);
      engine::Object* banner = w.overlay->ViewOf(Format::Banner);
      EXPECT_TRUE(!banner || !banner->ActiveSelf()) << "the banner shows under the card";

      std::vector<const engine::Object*> buttons;
      ShownButtons(*w.Element(screen.panel), buttons);
      EXPECT_FALSE(buttons.empty());
      for (const engine::Object* b : buttons) {
        const Rect r = RectOf(*b);
        const Rect overlap = r.Intersect(c);
        EXPECT_TRUE(overlap.w <= 0 || overlap.h <= 0)
            << b->Name() << " at y " << r.y << ".." << r.YMax() << " under the card's top "
            << c.YMax();
        EXPECT_LE(r.YMax(), canvas.YMax() + 0.5f) << b->Name() << " runs off the top";
      }
      const std::string shot = std::string(shape.name);
      EXPECT_TRUE(w.Shoot("native_ad_" + std::string(screen.name) + "_" + shot + ".png"));
    }
  }
}

TEST_F(NativeAdRoom, TheBannerComesBackWhenTheCardGoes) {
  AdRoomWorld w(720, 1280);
  w.setting->InitSettingUI();
  w.app.StepSeconds(0.5f, ts::World::kDt);
  ASSERT_TRUE(w.overlay->ViewOf(Format::Native));
  ASSERT_TRUE(w.overlay->ViewOf(Format::Banner));
  EXPECT_FALSE(w.overlay->ViewOf(Format::Banner)->ActiveSelf());
  CVemora::HideShownNative();
  w.app.StepSeconds(0.5f, ts::World::kDt);
  EXPECT_FALSE(w.overlay->ViewOf(Format::Native));
  EXPECT_TRUE(w.overlay->ViewOf(Format::Banner)->ActiveSelf());
}

}  // namespace
