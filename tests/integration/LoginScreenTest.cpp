// The login screen against the stand-in services: WeChat's scripted allow through the
// activity, the root object's weChatLogin, the "/login" exchange and the sign-in load.
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "bridge/java/JavaEnv.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/Files.h"
#include "engine/ui/LayoutBuilder.h"
#include "game/account/LoginUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"

namespace integration {
namespace {

class LoginScreenTest : public SignInFixture {
 protected:
  void StartWithLoginScreen() {
    // The codes of the WeChat stand-in carry the real time.
    now_ = std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count();
    StartGame();
    app_->Find("gameRoot")->AddComponent<gameRoot>();
    app_->CreateObject("UIMain")->AddComponent<UIMain>();
    auto text = engine::files::ReadAll(app_->PackagedDataPath() + "/ui/uimain.ui");
    const nlohmann::json file = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
    const nlohmann::json* entry = engine::ui::FindPanelLayout(file, "loginUI");
    ASSERT_TRUE(entry);
    std::string error;
    engine::Object* panel = engine::ui::BuildLayout(*app_, *entry, nullptr, &error);
    ASSERT_TRUE(panel) << error;
    login_ = &panel->AddComponent<LoginUI>();
    bridge::java::JavaEnv::Get();
    wechat_ = bridge::standin::WechatStandin::Current();
    ASSERT_TRUE(wechat_);
    app_->Step(1.f / 60);
  }

  LoginUI* login_ = nullptr;
  bridge::standin::WechatStandin* wechat_ = nullptr;
};

TEST_F(LoginScreenTest, AllowingInWechatSignsInAndTheLoadingViewHandsOver) {
  StartWithLoginScreen();
  auto script = wechat_->GetScript();
  script.mode = bridge::standin::WechatStandin::Mode::Allow;
  script.account = "login_screen_1";
  script.nickname = "小红";
  script.delaySeconds = 0.1f;
  wechat_->SetScript(script);
  login_->ShowLoginUI();
  login_->OnClickLogin();
  ASSERT_TRUE(StepUntil([&] { return net_->back.has_value(); })) << "no login reply";
  EXPECT_TRUE(login_->loadingShown);
  // Paced as in the game: the loading view's 5 s on the game clock are not spent before the
  // replies could come back over loopback.
  ASSERT_TRUE(StepUntil([&] { return net_->loadOkNum >= net_->maxNum; }));
  ASSERT_EQ(net_->loadOkNum, net_->maxNum);
  EXPECT_TRUE(login_->loadingShown) << "gave up before the replies were in";
  ASSERT_TRUE(StepUntil([&] { return !login_->GetObject().ActiveSelf(); }));
  EXPECT_FLOAT_EQ(login_->progress, 1);
  EXPECT_EQ(record_->userName, "小红");
  EXPECT_FALSE(record_->userID.empty());
  EXPECT_NE(UserData::inst->cid.get(), 0);
  EXPECT_FALSE(UserData::inst->authorizationToken.get().empty());
}

}  // namespace
}  // namespace integration
