/*
 * Checks the arithmetic that takes a layout from screen pixels to canvas units and from anchors to
 * rectangles. The canvas cases fix the scale factor and the canvas size it gives; the rectangle
 * cases build one element on such a canvas and compare its world rectangle with values worked out
 * by hand. Rectangles are given by their lower left corner, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;

// The scale is in pixels per canvas unit, and size is the screen divided by it. For the tall
// phone, 1080 / 1440 = 0.75 and 2340 / 0.75 = 3120, so the canvas grows taller than its reference
// while the width stays 1440.
struct ScreenCase {
  const char* what;
  int w, h;
  Vec2 reference;
  float match;
  float scale;
  Vec2 size;
};

// The screen fitting's two reference resolutions, on the screens it is made for.
TEST(CanvasScaler, FitsTheReferenceResolutionToTheScreen) {
  const ScreenCase cases[] = {
      {"phone 1080x1920 by width", 1080, 1920, {1440, 2560}, 0, 0.75f, {1440, 2560}},
      {"tall phone 1080x2340 by width", 1080, 2340, {1440, 2560}, 0, 0.75f, {1440, 3120}},
      {"window 540x960", 540, 960, {1440, 2560}, 0, 0.375f, {1440, 2560}},
      {"tablet 1536x2048 by height", 1536, 2048, {1600, 2844}, 1, 2048.f / 2844, {2133, 2844}},
  };
  for (const auto& c : cases) {
    ui_test::UiWorld w(c.w, c.h);
    w.canvas->referenceResolution = c.reference;
    // A match of 0 takes the scale from the width and 1 takes it from the height. The tablet uses
    // 2048 / 2844, which makes its canvas 1536 × 2844 / 2048 = 2133 units wide.
    w.canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(w.canvas->ScaleFactor(), c.scale, 1e-4) << c.what;
    EXPECT_NEAR(w.canvas->Size().x, c.size.x, 0.05) << c.what;
    EXPECT_NEAR(w.canvas->Size().y, c.size.y, 0.05) << c.what;
  }
}

// The width ratio is 1000 / 500 = 2 and the height ratio 1000 / 2000 = 0.5. A plain average would
// give 1.25, so a result of 1 tells the two means apart.
TEST(CanvasScaler, AHalfwayMatchIsTheGeometricMean) {
  ui_test::UiWorld w(1000, 1000);
  w.canvas->referenceResolution = {500, 2000};
  w.canvas->matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(w.canvas->ScaleFactor(), 1.f, 1e-5);  // sqrt(2 × 0.5)
}

struct AnchorCase {
  const char* what;
  const char* layout;
  Rect phone;   // on 1440 × 2560
  Rect tablet;  // on 1600 × 2844 matched by height: 2133 × 2844
};

TEST(RectTransform, AnchorsPivotsAndOffsetsAtBothReferenceResolutions) {
  const float tw = 1536.f / (2048.f / 2844.f);  // the tablet canvas width
  // The phone values by hand: the panel's centre is at (720, 1280 + 40), and taking off half its
  // size gives (140, 890). A stretched element adds its negative size to the parent's, 1440 - 100
  // = 1340, leaving 50 on either side. The bar's top is at 2560 - 30 = 2530, so its bottom is at
  // 2330. The button's right edge is at 1440 - 40 = 1400, so it starts at 1280.
  const AnchorCase cases[] = {
      {"centred panel",
       R"({"name":"e","size":[1160,860],"pos":[0,40]})",
       {140, 890, 1160, 860},
       {tw / 2 - 580, 1422 - 430 + 40, 1160, 860}},
      {"stretched with margins",
       R"({"name":"e","stretch":true,"size":[-100,-200]})",
       {50, 100, 1340, 2360},
       {50, 100, tw - 100, 2644}},
      {"top bar, pivot at its top",
       R"({"name":"e","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,200],"pos":[0,-30]})",
       {0, 2330, 1440, 200},
       {0, 2614, tw, 200}},
      {"bottom right corner button",
       R"({"name":"e","anchor":[1,0],"pivot":[1,0],"size":[120,120],"pos":[-40,60]})",
       {1280, 60, 120, 120},
       {tw - 160, 60, 120, 120}},
  };
  for (const auto& c : cases) {
    for (int screen = 0; screen < 2; ++screen) {
      // Both branches are temporaries of the same type, so the chosen world is constructed
      // directly in w, without a copy or a move.
      ui_test::UiWorld w =
          screen == 0 ? ui_test::UiWorld(1080, 1920) : ui_test::UiWorld(1536, 2048);
      // The phone keeps the canvas's default reference and match, so these cases also depend on
      // those defaults giving 1440 × 2560. The tablet's settings must be in place before its
      // rectangle is read.
      if (screen == 1) {
        w.canvas->referenceResolution = {1600, 2844};
        w.canvas->matchWidthOrHeight = 1;
      }
      engine::Object* e = w.Build(c.layout);
      ASSERT_TRUE(e);
      Rect got = e->GetComponent<engine::ui::RectTransform>()->WorldRect();
      Rect want = screen == 0 ? c.phone : c.tablet;
      EXPECT_NEAR(got.x, want.x, 0.05) << c.what << " screen " << screen;
      EXPECT_NEAR(got.y, want.y, 0.05) << c.what << " screen " << screen;
      EXPECT_NEAR(got.w, want.w, 0.05) << c.what << " screen " << screen;
      EXPECT_NEAR(got.h, want.h, 0.05) << c.what << " screen " << screen;
    }
  }
}

TEST(RectTransform, ChildrenFollowTheirParentAndItsScaleAboutThePivot) {
  ui_test::UiWorld w;
  engine::Object* panel = w.Build(R"({"name":"panel","size":[1000,800],
    "children":[{"name":"corner","anchor":[1,1],"pivot":[1,1],"size":[100,100]}]})");
  ASSERT_TRUE(panel);
  auto* corner = w.Get<engine::ui::RectTransform>("corner");
  // The centred panel's upper right corner is at (720 + 500, 1280 + 400) = (1220, 1680), and the
  // child hangs from it by its own upper right corner.
  EXPECT_EQ(corner->WorldRect(), (Rect{1120, 1580, 100, 100}));
  // Half scale about the panel's centre (720, 1280): the corner moves halfway in and shrinks.
  panel->localScale = {0.5f, 0.5f, 1};
  // No frame is stepped after the scale changes, so WorldRect has to reflect it at once. The
  // corner's offset (500, 400) halves to (250, 200), which puts its upper right at (970, 1480);
  // taking off the halved size of 50 gives (920, 1430).
  Rect r = corner->WorldRect();
  EXPECT_NEAR(r.x, 920, 1e-3);
  EXPECT_NEAR(r.y, 1430, 1e-3);
  EXPECT_NEAR(r.w, 50, 1e-3);
  EXPECT_NEAR(r.h, 50, 1e-3);
}

TEST(RectTransform, SetSizeWithCurrentAnchorsKeepsStretchedAnchors) {
  ui_test::UiWorld w;
  engine::Object* e = w.Build(R"({"name":"e","anchorMin":[0,0],"anchorMax":[0.5,1],"size":[0,0]})");
  auto* rt = e->GetComponent<engine::ui::RectTransform>();
  // Axis 0 is the width. The anchors span half of the 1440 wide canvas, 720 units, so a width of
  // 900 leaves 900 - 720 = 180 for sizeDelta.
  rt->SetSizeWithCurrentAnchors(0, 900);
  EXPECT_FLOAT_EQ(rt->Size().x, 900);
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, 180);
}

}  // namespace
