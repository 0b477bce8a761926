#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/ScreenshotTest.h"

namespace {

using testing_support::PngImage;
using testing_support::Rgba;

class UiPainterTest : public testing_support::ScreenshotTest {
 protected:
  static constexpr int kW = 360, kH = 640;  // the canvas at 0.25 pixels per unit
  // Renders the world offscreen and reads the frame back.
  static std::unique_ptr<PngImage> Render(ui_test::UiWorld& w, const std::string& name) {
    return w.Shoot(name, kW, kH);
  }
};

// A white page with a black square and a group over half of the screen.
constexpr const char* kScene = R"({"name":"page","stretch":true,
  "components":[{"type":"Image","color":"#ffffff"}],
  "children":[
    {"name":"group","anchorMin":[0,0],"anchorMax":[0.5,1],"size":[0,0],
     "components":[{"type":"CanvasGroup","alpha":0.5}],
     "children":[{"name":"black","stretch":true,"components":[{"type":"Image","color":"#000000"}]}]},
    {"name":"clip","anchorMin":[0.5,0],"anchorMax":[1,0.5],"size":[0,0],
     "components":[{"type":"RectMask"}],
     "children":[{"name":"big","size":[4000,4000],"components":[{"type":"Image","color":"#ff0000"}]}]}
  ]})";

TEST_F(UiPainterTest, GroupOpacityAndClippingShowInThePixels) {
  ui_test::UiWorld w(kW, kH);
  w.Build(kScene);
  auto png = Render(w, "ui_group_opacity.png");
  ASSERT_TRUE(png && png->Loaded());
  // Half-transparent black over white: mid grey on the left half.
  Rgba left = png->At(kW / 4, kH / 2);
  EXPECT_NEAR(left.r, 128, 4);
  EXPECT_NEAR(left.g, 128, 4);
  // The red square is clipped to the lower right quarter.
  Rgba inside = png->At(kW * 3 / 4, kH / 4);
  EXPECT_GT(inside.r, 240);
  EXPECT_LT(inside.g, 20);
  Rgba outside = png->At(kW * 3 / 4, kH * 3 / 4);
  EXPECT_GT(outside.g, 240) << "white above the mask";

  // A group at opacity 0 draws nothing.
  w.Get<engine::ui::CanvasGroup>("group")->alpha = 0;
  auto hidden = Render(w, "ui_group_hidden.png");
  EXPECT_GT(hidden->At(kW / 4, kH / 2).r, 250);
}

TEST_F(UiPainterTest, SlicedSpritesFilledBarsAndText) {
  ui_test::UiWorld w(kW, kH);
  ASSERT_TRUE(w.LoadShippedAtlases());
  w.Build(R"({"name":"page","stretch":true,"components":[{"type":"Image","color":"#3a4a7a"}],
    "children":[
      {"name":"card","size":[1200,600],"pos":[0,600],"components":[{"type":"Image","sprite":"panel"}]},
      {"name":"bar","size":[1200,80],"pos":[0,0],"components":[{"type":"Image","sprite":"slider_fill","imageType":"filled","fill":0.5}]},
      {"name":"word","size":[1200,200],"pos":[0,-600],"components":[{"type":"Text","text":"网络异常","fontSize":120,"color":"#ffffff","bold":true}]}
    ]})");
  auto png = Render(w, "ui_sliced_filled_text.png");
  ASSERT_TRUE(png && png->Loaded());
  // The card: white in its middle and near its edges, its rounded corner left clear.
  EXPECT_GT(png->At(kW / 2, kH / 2 + 150).Luma(), 245);
  EXPECT_GT(png->At(180 - 140, 320 + 150).Luma(), 245);
  EXPECT_LT(png->At(180 - 149, 320 + 150 + 74).Luma(), 200) << "corner stays background";
  // The bar: orange on its left half only.
  Rgba barLeft = png->At(180 - 100, 320);
  Rgba barRight = png->At(180 + 100, 320);
  EXPECT_GT(barLeft.r, 200);
  EXPECT_LT(barLeft.b, 120);
  EXPECT_LT(barRight.r, 100);
  // The text leaves bright pixels in its box and none above it.
  int bright = png->Count(30, 320 - 175, 330, 320 - 125, [](Rgba c) { return c.Luma() > 200; });
  EXPECT_GT(bright, 200);
  EXPECT_EQ(png->Count(30, 320 - 110, 330, 320 - 60, [](Rgba c) { return c.Luma() > 200; }), 0);
}

}  // namespace
