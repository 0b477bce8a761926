/*
 * Draws the login screen, its tip, the loading view and the settings page, and judges the pictures
 * by counting pixels. A test puts the world into a state, steps it, takes a shot and counts the
 * pixels of one colour class inside an element's box. This shows that text and buttons really
 * appear, without comparing against a stored picture.
 */
#include <gtest/gtest.h>

#include "AccountWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using account_test::AccountWorld;
using testing_support::Rgba;

// The fixed pixel counts below belong to this screen size; another size changes how many pixels a
// glyph covers, so they would need new values.
constexpr int kW = 720, kH = 1280;

// The classes are bands, not exact colours, so that smoothed edges and slight shading still count.
// Dark and White cannot both match a pixel, nor can Green and Orange, whose ranges of red are
// apart.
class AccountScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Dark(Rgba c) { return c.Luma() < 130; }
  static bool Green(Rgba c) { return c.g > 150 && c.r < 120 && c.b < 140; }
  static bool Orange(Rgba c) { return c.r > 200 && c.g > 60 && c.g < 170 && c.b < 110; }
  static bool White(Rgba c) { return c.Luma() > 240; }
};

TEST_F(AccountScreenshot, LoginScreenIsReadable) {
  AccountWorld w(kW, kH);
  w.login->ShowLoginUI();
  w.app.StepSeconds(0.2f);
  auto png = w.Shoot("account_login.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("loginUI/title"), Dark), 1500);
  // The WeChat button is green with its white label.
  auto btn = w.Box("LoginBtn");
  // A filled button is measured against its own area, while text covers just a small part of its
  // box and so gets a fixed minimum.
  EXPECT_GT(Count(*png, btn, Green), Area(btn) / 2);
  EXPECT_GT(Count(*png, w.Box("LoginBtn/label"), White), 300);
  // The agreement line: grey text, green links, the ticked box.
  EXPECT_GT(Count(*png, w.Box("loginObj/agreeText"), Dark), 150);
  EXPECT_GT(Count(*png, w.Box("xieyiBtn"), Green), 150);
  EXPECT_GT(Count(*png, w.Box("userProtocol"), Green), 200);
}

TEST_F(AccountScreenshot, LoginTipAndLoadingViewAreReadable) {
  AccountWorld w(kW, kH);
  w.login->ShowLoginUI();
  w.app.Step(1.f / 60);
  // The tip is expected after these two taps in this order. Tap steps one frame with the finger
  // down and one after it lifts, so the shot follows directly.
  w.Tap("userProtocol");
  w.Tap("LoginBtn");
  auto png = w.Shoot("account_login_tip.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("tips_Obj"), White), 300);
  // Requiring many near-black pixels besides the white ones shows light text on a dark ground;
  // either count alone would also pass for a blank box.
  EXPECT_GT(Count(*png, w.Box("tips_Obj"), [](Rgba c) { return c.Luma() < 80; }), 2000);

  w.login->ShowLoading(false);
  w.login->SetProgress(0.6f);
  w.app.Step(1.f / 60);
  png = w.Shoot("account_loading.png");
  ASSERT_TRUE(png);
  auto bar = w.Box("progressObj");
  const int mid = (bar[1] + bar[3]) / 2;
  // The box holds left, top, right and bottom. At a progress of 0.6 a point a quarter of the way
  // along must be filled and one at nine tenths must not; both are well away from the bar's end,
  // so its exact edge does not matter.
  EXPECT_TRUE(Orange(png->At(bar[0] + (bar[2] - bar[0]) / 4, mid)));
  EXPECT_FALSE(Orange(png->At(bar[0] + (bar[2] - bar[0]) * 9 / 10, mid)));
}

TEST_F(AccountScreenshot, SettingsPageIsReadable) {
  AccountWorld w(kW, kH);
  // The player's data is set before InitSettingUI, so the page comes up showing it. Music and
  // sound get opposite states to show that the two switches are drawn independently.
  w.record->userName = "阿花";
  w.record->userID = "100007";
  w.record->musicState = 1;
  w.legacy->musicState = 1;
  w.record->soundState = 0;
  w.record->vibratorState = 1;
  w.setting->InitSettingUI();
  w.app.StepSeconds(0.2f);
  auto png = w.Shoot("account_settings.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("settingUI/title"), Dark), 400);
  EXPECT_GT(Count(*png, w.Box("nameText"), Dark), 400);
  // The id may be a lighter grey than the other texts, hence a limit of 170 where Dark has 130.
  EXPECT_GT(Count(*png, w.Box("idText"), [](Rgba c) { return c.Luma() < 170; }), 200);
  EXPECT_GT(Count(*png, w.Box("musicLabel"), Dark), 150);
  // Music on (green), sound off (grey), the orange sign-out button with its white label.
  EXPECT_GT(Count(*png, w.Box("musicSwitch"), Green), 500);
  // A small allowance instead of zero keeps a few stray greenish pixels from failing the switch
  // that is off.
  EXPECT_LT(Count(*png, w.Box("soundSwitch"), Green), 50);
  auto out = w.Box("signOutBtn");
  EXPECT_GT(Count(*png, out, Orange), Area(out) / 2);
  EXPECT_GT(Count(*png, w.Box("signOutBtn/label"), White), 300);
  // The default avatar is drawn (its blue disc).
  auto avatar = w.Box("avatarImg");
  // Blue is judged by its lead over red, so both light and dark shades of the disc count while
  // neutral greys do not.
  EXPECT_GT(Count(*png, avatar, [](Rgba c) { return c.b > c.r + 20; }), 500);
}

}  // namespace
