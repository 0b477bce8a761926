// The desktop's WeChat authorization sheet over the real login screen, against the stand-in
// services: it shows while WeChat waits, and its buttons give WeChat's answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/WechatStandin.h"
#include "desktop/WechatSheet.h"
#include "engine/App.h"
#include "engine/HeadlessPacer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBehaviour.h"
#include "game/account/LoginUI.h"
#include "game/app/GameScenes.h"
#include "game/app/UIMain.h"
#include "services/ServicesServer.h"
#include "support/ShippedUi.h"
#include "support/TempDir.h"

namespace {

using bridge::standin::WechatStandin;

class WechatSheetTest : public ::testing::Test {
 protected:
  // The order matters: the server must be up before its address is known, and the settings are
  // overridden before the game launches. Each test then begins with the sheet already on screen
  // and its request unanswered. A failed assertion here skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    server_ = std::make_unique<services::ServicesServer>(
        services::ServicesOptions{.dataDir = servicesDir_.Path()});
    ASSERT_TRUE(server_->Start());
    app_ = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = deviceDir_.Path()});
    // One server stands in for five addresses, so each of these settings gets the same base URL.
    for (const char* key :
         {"formalUrl", "_resUrl", "antiAddictionUrl", "adNetworkUrl", "wechatServiceUrl"})
      app_->OverrideSetting(key, server_->BaseUrl());
    bridge::java::JavaEnv::Get();
    sheet_ = &desktop::WechatSheet::Install(*app_);
    LaunchGame(*app_);
    ASSERT_TRUE(Until([] {
      return LoginUI::inst && LoginUI::inst->loginObj &&
             LoginUI::inst->loginObj->ActiveInHierarchy();
    }));
    // The agreement toggle is switched on before the login button is invoked, as a player would do
    // it.
    LoginUI::inst->userProtocol->SetIsOn(true);
    LoginUI::inst->LoginBtn->onClick.Invoke();
    ASSERT_TRUE(Until([&] { return sheet_->Shown(); })) << "no sheet while WeChat asks";
  }
  void TearDown() override {
    // The app goes first, so the game is no longer running when its server stops.
    app_.reset();
    server_->Stop();
  }

  // Steps the app until the condition holds or the frames run out; 3000 frames of 1/60 s are 50 s
  // of game time. The condition is tested before each step, so one that already holds costs no
  // frame, and once more for the result, so it must bear repeated calls.
  bool Until(const std::function<bool()>& pred, int frames = 3000) {
    engine::HeadlessPacer pacer(*app_);
    for (int i = 0; i < frames && !pred(); ++i) pacer.Step(1.f / 60);
    return pred();
  }
  // Looks the button up afresh on each call, below the main UI object, so UIMain must exist by
  // then.
  engine::ui::Button* SheetButton(const char* name) {
    return engine::ui::FindElement<engine::ui::Button>(UIMain::inst->GetObject(), name);
  }

  testing_support::TempDir servicesDir_, deviceDir_;
  std::unique_ptr<services::ServicesServer> server_;
  std::unique_ptr<engine::App> app_;
  desktop::WechatSheet* sheet_ = nullptr;
};

TEST_F(WechatSheetTest, AllowSignsInAndTheSheetGoesAway) {
  auto* title =
      engine::ui::FindElement<engine::ui::Text>(UIMain::inst->GetObject(), "wxSheetTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, "微信授权");
  // The sheet waits for the player: nothing is answered meanwhile.
  app_->StepSeconds(3);
  EXPECT_TRUE(sheet_->Shown());
  EXPECT_TRUE(WechatStandin::Current()->Answers().empty());
  EXPECT_TRUE(testing_support::Shoot(*app_, "wechat_sheet.png", 1080, 1920));
  ASSERT_TRUE(SheetButton("wxAllowBtn"));
  SheetButton("wxAllowBtn")->onClick.Invoke();
  // No frame is stepped after the click: the sheet has to close within the button's own handler.
  EXPECT_FALSE(sheet_->Shown());
  ASSERT_TRUE(Until([] {
    return LoginUI::inst->loadingObj && LoginUI::inst->loadingObj->ActiveInHierarchy();
  })) << "allowing must lead to the sign-in load";
  // Checked after the wait, so a second answer sent during those frames would fail here too.
  EXPECT_EQ(WechatStandin::Current()->Answers().size(), 1u);
}

TEST_F(WechatSheetTest, CancelLeavesThePlayerOnTheLoginScreen) {
  ASSERT_TRUE(SheetButton("wxCancelBtn"));
  SheetButton("wxCancelBtn")->onClick.Invoke();
  // Gives a wrongly started sign-in a second to show itself before the login screen is checked.
  app_->StepSeconds(1);
  EXPECT_FALSE(sheet_->Shown());
  ASSERT_EQ(WechatStandin::Current()->Answers().size(), 1u);
  EXPECT_NE(WechatStandin::Current()->Answers()[0].find("-3"), std::string::npos);
  EXPECT_TRUE(LoginUI::inst->loginObj->ActiveInHierarchy());
  // A loading object that was never made passes as well as a hidden one.
  EXPECT_FALSE(LoginUI::inst->loadingObj && LoginUI::inst->loadingObj->ActiveInHierarchy());
}

}  // namespace
