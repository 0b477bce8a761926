// The real-name panel's three views drawn offscreen on the shipped layout and atlases: the form
// with a name typed and the service's message over it, the exit notice, and the age-rating
// notice over the login screen.
#include <gtest/gtest.h>

#include "AuditWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using account_test::AuditWorld;
using account_test::Json;
using testing_support::Rgba;

constexpr int kW = 720, kH = 1280;

class AuditScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Blue(Rgba c) { return c.b > 180 && c.r < 140; }
};

TEST_F(AuditScreenshot, TheRealNameFormIsReadable) {
  AuditWorld w(kW, kH);
  w.Answer(6000, "身份证号码校验位有误", Json{{"valid", 0}, {"birthday", ""}});
  w.audit->ShowRealName();
  ASSERT_TRUE(w.Submit("王小明", "110105199003071230"));
  w.app.StepSeconds(0.4f);
  auto png = w.Shoot("audit_real_name.png");
  ASSERT_TRUE(png);
  // Behind the card the screen is dimmed.
  EXPECT_LT(png->At(10, 10).Luma(), 120);
  EXPECT_GT(Count(*png, w.Box("realNameObj/title"), Dark), 600);
  EXPECT_GT(Count(*png, w.Box("realNameObj/desc"), Dark), 800);
  EXPECT_GT(Count(*png, w.Box("realNameObj/icon"), Blue), 2000);
  // Both fields show what was typed, in dark text on their pale boxes.
  EXPECT_GT(Count(*png, w.Box("nameInput"), Dark), 300);
  EXPECT_GT(Count(*png, w.Box("cardInput"), Dark), 600);
  auto bind = w.Box("bindBtn");
  EXPECT_GT(Count(*png, bind, Orange), Area(bind) / 2);
  EXPECT_GT(Count(*png, w.Box("bindBtn/label"), White), 300);
  // The service's message in the toast.
  EXPECT_GT(Count(*png, w.Box("centerHint"), White), 300);
}

TEST_F(AuditScreenshot, TheExitNoticeIsReadable) {
  AuditWorld w(kW, kH);
  w.audit->ShowExitGame();
  w.app.StepSeconds(0.2f);
  auto png = w.Shoot("audit_exit_notice.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("exitGameObj/title"), Dark), 600);
  EXPECT_GT(Count(*png, w.Box("exitGameObj/desc"), Dark), 1500);
  EXPECT_GT(Count(*png, w.Box("exitGameObj/icon"), Blue), 2000);
  auto quit = w.Box("confimBtn");
  EXPECT_GT(Count(*png, quit, Orange), Area(quit) / 2);
}

TEST_F(AuditScreenshot, TheAgeRatingNoticeIsReadableOverTheLoginScreen) {
  AuditWorld w(kW, kH);
  w.login->ShowLoginUI();
  w.app.Step(1.f / 60);
  w.Tap("age_appropriateTips");
  w.app.StepSeconds(0.2f);
  auto png = w.Shoot("audit_age_rating.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("age_AppApproproateTipsObj/badge"), Blue), 3000);
  EXPECT_GT(Count(*png, w.Box("age_AppApproproateTipsObj/title"), Dark), 600);
  EXPECT_GT(Count(*png, w.Box("age_AppApproproateTipsObj/content"), Dark), 4000);
  auto ok = w.Box("AuditVerificationUI/closeBtn");
  EXPECT_GT(Count(*png, ok, Orange), Area(ok) / 2);
  // The login screen's WeChat button is behind the dim, not over the notice.
  auto wechat = w.Box("LoginBtn");
  EXPECT_LT(Count(*png, wechat, [](Rgba c) { return c.g > 180 && c.r < 100; }), Area(wechat) / 10);
}

}  // namespace
