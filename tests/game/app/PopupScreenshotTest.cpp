/*
 * Renders popups on the shipped layout to PNG files and checks by pixel counts that they can be
 * read. Each test opens its popups in a PopupWorld, steps the app, takes the shot and looks up
 * element boxes by name to know where to count. The limits are lower bounds on strokes and fills,
 * not an exact image comparison.
 */
#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using testing_support::PngImage;
using testing_support::Rgba;

// The pixel counts and offsets below belong to this screen size; changing it means choosing them
// again.
constexpr int kW = 720, kH = 1280;

class PopupScreenshot : public testing_support::ScreenshotTest {
 protected:
  // Counts the pixels of a box darker than luma 130, which on a white panel are the strokes of the
  // text.
  static int Dark(const PngImage& png, Box r) {
    return Count(png, r, [](Rgba c) { return c.Luma() < 130; });
  }
  // All three channels must be high, so a light but tinted colour does not pass as white.
  static bool IsPanelWhite(Rgba c) { return c.r > 245 && c.g > 245 && c.b > 245; }
};

TEST_F(PopupScreenshot, NetworkErrorDialogIsReadable) {
  app_test::PopupWorld w(kW, kH);
  w.loading->InitLoadingUI();
  w.loading->SetSlider(0.35f);
  w.netErr->ShowNetworkError(1, 0);
  w.app.StepSeconds(0.2f);
  auto png = w.Shoot("popup_network_error.png");
  ASSERT_TRUE(png);
  // Both lines of text leave dark strokes; the panel around them is white.
  auto title = w.Box("txtNetworkError");
  EXPECT_GT(Dark(*png, title), 300);
  EXPECT_GT(Dark(*png, w.Box("txt2")), 300);
  auto panel = w.Box("panel");
  // Boxes hold left, top, right and bottom. This samples 40 pixels in from the left edge at half
  // height.
  EXPECT_TRUE(IsPanelWhite(png->At(panel[0] + 40, (panel[1] + panel[3]) / 2)));
  EXPECT_TRUE(IsPanelWhite(png->At(panel[2] - 40, title[1] - 4)));
  // The button is orange with its white label; the dimmed backdrop shows outside the panel.
  auto btn = w.Box("btnRetry");
  // Taken near the left end of the button, to hit its face and not the label.
  Rgba face = png->At(btn[0] + 30, (btn[1] + btn[3]) / 2);
  EXPECT_GT(face.r, 200);
  EXPECT_LT(face.b, 110);
  EXPECT_GT(Count(*png, btn, [](Rgba c) { return c.Luma() > 240; }), 100);
  EXPECT_LT(png->At(10, 10).Luma(), 200) << "dim backdrop";
}

TEST_F(PopupScreenshot, TipPopupWithChineseTextIsReadable) {
  app_test::PopupWorld w(kW, kH);
  // Closes the loading screen so that it is not in the picture with the tip.
  w.loading->OnClose();
  // The tag's colour is red 245, green 83, blue 45, which meets the limits of the highlight check
  // below: above 200, below 140 and below 110.
  TipsUI::ShowTips("提现申请已提交，预计<color=#f5532d>24小时</color>内到账，请留意微信通知。",
                   false);
  w.app.StepSeconds(0.4f);
  auto png = w.Shoot("popup_tip.png");
  ASSERT_TRUE(png);
  auto content = w.Box("contentText");
  EXPECT_GT(Dark(*png, content), 600);
  // The highlighted part is drawn in its colour.
  EXPECT_GT(Count(*png, content, [](Rgba c) { return c.r > 200 && c.g < 140 && c.b < 110; }), 40);
  auto panel = w.Box("panel");
  EXPECT_TRUE(IsPanelWhite(png->At(panel[0] + 40, (panel[1] + panel[3]) / 2)));
  EXPECT_GT(Dark(*png, w.Box("title")), 100);
}

}  // namespace

namespace {

TEST_F(PopupScreenshot, ToastAndLoadingScreenAreReadable) {
  app_test::PopupWorld w(kW, kH);
  w.app.Step(1.f / 60);
  w.loading->InitLoadingUI();
  w.loading->SetText("正在加载…");
  w.loading->SetSlider(0.6f);
  UITextHint::ShowHint("再按一次退出");
  w.app.StepSeconds(0.5f);
  auto png = w.Shoot("popup_toast_loading.png");
  ASSERT_TRUE(png);
  // White letters on the dark toast.
  auto toast = w.Box("centerHint");
  EXPECT_GT(Count(*png, toast, [](Rgba c) { return c.Luma() < 90; }), 1000);
  EXPECT_GT(Count(*png, toast, [](Rgba c) { return c.Luma() > 230; }), 150);
  EXPECT_GT(Dark(*png, w.Box("title")), 500);
}

}  // namespace
