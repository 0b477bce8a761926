#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "PopupWorld.h"
#include "support/PngImage.h"
#include "support/ShippedUi.h"

namespace {

using testing_support::PngImage;
using testing_support::Rgba;

constexpr int kW = 720, kH = 1280;

class PopupScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  }
  void TearDown() override { SDL_Quit(); }

  std::unique_ptr<PngImage> Shoot(app_test::PopupWorld& w, const std::string& name) {
    return testing_support::Shoot(w.app, name, kW, kH);
  }

  // The pixel rectangle of an element, y up: x0, y0, x1, y1.
  static std::array<int, 4> Box(app_test::PopupWorld& w, const std::string& name) {
    engine::Vec2 a = w.PixelsOf(name, {0, 0}), b = w.PixelsOf(name, {1, 1});
    return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
            static_cast<int>(b.y)};
  }
  static int Dark(const PngImage& png, std::array<int, 4> r) {
    return png.Count(r[0], r[1], r[2], r[3], [](Rgba c) { return c.Luma() < 130; });
  }
  static bool IsPanelWhite(Rgba c) { return c.r > 245 && c.g > 245 && c.b > 245; }
};

TEST_F(PopupScreenshot, NetworkErrorDialogIsReadable) {
  app_test::PopupWorld w(kW, kH);
  w.loading->InitLoadingUI();
  w.loading->SetSlider(0.35f);
  w.netErr->ShowNetworkError(1, 0);
  w.app.StepSeconds(0.2f);
  auto png = Shoot(w, "popup_network_error.png");
  ASSERT_TRUE(png);
  // Both lines of text leave dark strokes; the panel around them is white.
  auto title = Box(w, "txtNetworkError");
  EXPECT_GT(Dark(*png, title), 300);
  EXPECT_GT(Dark(*png, Box(w, "txt2")), 300);
  auto panel = Box(w, "panel");
  EXPECT_TRUE(IsPanelWhite(png->At(panel[0] + 40, (panel[1] + panel[3]) / 2)));
  EXPECT_TRUE(IsPanelWhite(png->At(panel[2] - 40, title[1] - 4)));
  // The button is orange with its white label; the dimmed backdrop shows outside the panel.
  auto btn = Box(w, "btnRetry");
  Rgba face = png->At(btn[0] + 30, (btn[1] + btn[3]) / 2);
  EXPECT_GT(face.r, 200);
  EXPECT_LT(face.b, 110);
  EXPECT_GT(png->Count(btn[0], btn[1], btn[2], btn[3], [](Rgba c) { return c.Luma() > 240; }), 100);
  EXPECT_LT(png->At(10, 10).Luma(), 200) << "dim backdrop";
}

TEST_F(PopupScreenshot, TipPopupWithChineseTextIsReadable) {
  app_test::PopupWorld w(kW, kH);
  w.loading->OnClose();
  TipsUI::ShowTips("提现申请已提交，预计<color=#f5532d>24小时</color>内到账，请留意微信通知。",
                   false);
  w.app.StepSeconds(0.4f);
  auto png = Shoot(w, "popup_tip.png");
  ASSERT_TRUE(png);
  auto content = Box(w, "contentText");
  EXPECT_GT(Dark(*png, content), 600);
  // The highlighted part is drawn in its colour.
  EXPECT_GT(png->Count(content[0], content[1], content[2], content[3],
                       [](Rgba c) { return c.r > 200 && c.g < 140 && c.b < 110; }),
            40);
  auto panel = Box(w, "panel");
  EXPECT_TRUE(IsPanelWhite(png->At(panel[0] + 40, (panel[1] + panel[3]) / 2)));
  EXPECT_GT(Dark(*png, Box(w, "title")), 100);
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
  auto png = Shoot(w, "popup_toast_loading.png");
  ASSERT_TRUE(png);
  // White letters on the dark toast.
  auto toast = Box(w, "centerHint");
  EXPECT_GT(
      png->Count(toast[0], toast[1], toast[2], toast[3], [](Rgba c) { return c.Luma() < 90; }),
      1000);
  EXPECT_GT(
      png->Count(toast[0], toast[1], toast[2], toast[3], [](Rgba c) { return c.Luma() > 230; }),
      150);
  EXPECT_GT(Dark(*png, Box(w, "title")), 500);
}

}  // namespace
