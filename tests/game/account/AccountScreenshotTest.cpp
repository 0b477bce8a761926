#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "AccountWorld.h"
#include "support/PngImage.h"
#include "support/ShippedUi.h"

namespace {

using account_test::AccountWorld;
using testing_support::PngImage;
using testing_support::Rgba;

constexpr int kW = 720, kH = 1280;

class AccountScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  }
  void TearDown() override { SDL_Quit(); }

  std::unique_ptr<PngImage> Shoot(AccountWorld& w, const std::string& name) {
    return testing_support::Shoot(w.app, name, kW, kH);
  }
  static std::array<int, 4> Box(AccountWorld& w, const std::string& name) {
    engine::Vec2 a = w.PixelsOf(name, {0, 0}), b = w.PixelsOf(name, {1, 1});
    return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
            static_cast<int>(b.y)};
  }
  static int Count(const PngImage& png, std::array<int, 4> r, bool (*pred)(Rgba)) {
    return png.Count(r[0], r[1], r[2], r[3], pred);
  }
  static bool Dark(Rgba c) { return c.Luma() < 130; }
  static bool Green(Rgba c) { return c.g > 150 && c.r < 120 && c.b < 140; }
  static bool Orange(Rgba c) { return c.r > 200 && c.g > 60 && c.g < 170 && c.b < 110; }
  static bool White(Rgba c) { return c.Luma() > 240; }
};

TEST_F(AccountScreenshot, LoginScreenIsReadable) {
  AccountWorld w(kW, kH);
  w.login->ShowLoginUI();
  w.app.StepSeconds(0.2f);
  auto png = Shoot(w, "account_login.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, Box(w, "loginUI/title"), Dark), 1500);
  // The WeChat button is green with its white label.
  auto btn = Box(w, "LoginBtn");
  EXPECT_GT(Count(*png, btn, Green), (btn[2] - btn[0]) * (btn[3] - btn[1]) / 2);
  EXPECT_GT(Count(*png, Box(w, "LoginBtn/label"), White), 300);
  // The agreement line: grey text, green links, the ticked box.
  EXPECT_GT(Count(*png, Box(w, "loginObj/agreeText"), Dark), 150);
  EXPECT_GT(Count(*png, Box(w, "xieyiBtn"), Green), 150);
  EXPECT_GT(Count(*png, Box(w, "userProtocol"), Green), 200);
}

TEST_F(AccountScreenshot, LoginTipAndLoadingViewAreReadable) {
  AccountWorld w(kW, kH);
  w.login->ShowLoginUI();
  w.app.Step(1.f / 60);
  w.Tap("userProtocol");
  w.Tap("LoginBtn");
  auto png = Shoot(w, "account_login_tip.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, Box(w, "tips_Obj"), White), 300);
  EXPECT_GT(Count(*png, Box(w, "tips_Obj"), [](Rgba c) { return c.Luma() < 80; }), 2000);

  w.login->ShowLoading(false);
  w.login->SetProgress(0.6f);
  w.app.Step(1.f / 60);
  png = Shoot(w, "account_loading.png");
  ASSERT_TRUE(png);
  auto bar = Box(w, "progressObj");
  const int mid = (bar[1] + bar[3]) / 2;
  EXPECT_TRUE(Orange(png->At(bar[0] + (bar[2] - bar[0]) / 4, mid)));
  EXPECT_FALSE(Orange(png->At(bar[0] + (bar[2] - bar[0]) * 9 / 10, mid)));
}

TEST_F(AccountScreenshot, SettingsPageIsReadable) {
  AccountWorld w(kW, kH);
  w.record->userName = "阿花";
  w.record->userID = "100007";
  w.record->musicState = 1;
  w.legacy->musicState = 1;
  w.record->soundState = 0;
  w.record->vibratorState = 1;
  w.setting->InitSettingUI();
  w.app.StepSeconds(0.2f);
  auto png = Shoot(w, "account_settings.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, Box(w, "settingUI/title"), Dark), 400);
  EXPECT_GT(Count(*png, Box(w, "nameText"), Dark), 400);
  EXPECT_GT(Count(*png, Box(w, "idText"), [](Rgba c) { return c.Luma() < 170; }), 200);
  EXPECT_GT(Count(*png, Box(w, "musicLabel"), Dark), 150);
  // Music on (green), sound off (grey), the orange sign-out button with its white label.
  EXPECT_GT(Count(*png, Box(w, "musicSwitch"), Green), 500);
  EXPECT_LT(Count(*png, Box(w, "soundSwitch"), Green), 50);
  auto out = Box(w, "signOutBtn");
  EXPECT_GT(Count(*png, out, Orange), (out[2] - out[0]) * (out[3] - out[1]) / 2);
  EXPECT_GT(Count(*png, Box(w, "signOutBtn/label"), White), 300);
  // The default avatar is drawn (its blue disc).
  auto avatar = Box(w, "avatarImg");
  EXPECT_GT(Count(*png, avatar, [](Rgba c) { return c.b > c.r + 20; }), 500);
}

}  // namespace
