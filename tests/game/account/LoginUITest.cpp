#include <gtest/gtest.h>

#include <cmath>

#include "AccountWorld.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/app/LoadingUI.h"

namespace {

using account_test::AccountWorld;
using account_test::Json;
using Mode = bridge::standin::WechatStandin::Mode;

constexpr float kDt = 1.f / 60;

// The four sign-in reads answered with usable records.
void AnswerSignInReads(AccountWorld& w) {
  w.server->Answer("/user/info", 6000,
                   Json{{"nickname", "阿花"}, {"invitationCode", "100007"}, {"openId", "o-1"}});
  w.server->Answer("/account/info", 6000, Json{{"coinTotal", 800}, {"cashWithdrawAvailable", 0}});
  w.server->Answer("/user/content/info", 6000, Json{{"content1", ""}});
  w.server->Answer("/account/withdraw/dictionary", 6000, Json::array());
}

TEST(LoginUI, ShowingTheScreenTurnsTheAgreementOnAndAddsTheSignInPlaceOnce) {
  AccountWorld w;
  w.login->ShowLoginUI();
  w.login->ShowLoginUI();
  EXPECT_TRUE(w.Shown("loginObj"));
  EXPECT_FALSE(w.Shown("oneCheckObj"));
  EXPECT_FALSE(w.Shown("loadingObj"));
  EXPECT_TRUE(w.Get<engine::ui::Toggle>("userProtocol")->IsOn());
  EXPECT_EQ(std::count(w.main->endPos.begin(), w.main->endPos.end(), "signin"), 1);
}

// With the agreement off only its tip shows, whether WeChat is there or not; with it on and
// WeChat missing, the install tip. Neither reaches WeChat.
TEST(LoginUI, ALoginPressThatCannotGoOnShowsOneTipAndDoesNotCallWechat) {
  struct Case {
    const char* name;
    bool agreed;
    Mode wechat;
    const char* tip;
  };
  const Case cases[] = {
      {"agreement off, WeChat there", false, Mode::Allow, "同意用户协议后方可登陆!"},
      {"agreement off, WeChat missing", false, Mode::NotInstalled, "同意用户协议后方可登陆!"},
      {"agreement on, WeChat missing", true, Mode::NotInstalled, "请先安装微信!"},
  };
  for (const Case& c : cases) {
    AccountWorld w;
    w.Script(c.wechat);
    w.login->ShowLoginUI();
    w.app.Step(kDt);
    if (!c.agreed) w.Tap("userProtocol");
    EXPECT_EQ(w.Get<engine::ui::Toggle>("userProtocol")->IsOn(), c.agreed) << c.name;
    w.Tap("LoginBtn");
    EXPECT_TRUE(w.Shown("tips_Obj")) << c.name;
    EXPECT_EQ(w.Get<engine::ui::Text>("tips_Text")->text, c.tip) << c.name;
    EXPECT_EQ(w.JavaCallCount("WechatLogin"), 0u) << c.name;
    EXPECT_TRUE(w.Calls("click_wechat_login").empty()) << c.name;
    // The agreement tip is shown before WeChat is even asked about.
    EXPECT_EQ(w.JavaCallCount("checkWXInstall"), c.agreed ? 1u : 0u) << c.name;
  }
}

TEST(LoginUI, TheTipStaysOneAndAHalfSecondsFadesHalfASecondAndAPressMeanwhileDoesNotRestartIt) {
  AccountWorld w;
  w.login->ShowLoginUI();
  w.app.Step(kDt);
  w.Tap("userProtocol");
  w.Tap("LoginBtn");
  ASSERT_TRUE(w.login->tipShowing);
  EXPECT_FLOAT_EQ(w.login->TipAlpha(), 1);
  w.app.StepSeconds(1.0f);
  // A second press, and one on the other button after the agreement went back on: no restart.
  w.Tap("LoginBtn");
  w.Tap("userProtocol");
  w.Script(Mode::NotInstalled);
  w.Tap("LoginBtn");
  EXPECT_EQ(w.Get<engine::ui::Text>("tips_Text")->text, "同意用户协议后方可登陆!");
  // 1.5 s after the first press the fade is under way; it ends 0.5 s later.
  w.app.StepSeconds(0.75f);
  EXPECT_LT(w.login->TipAlpha(), 0.8f);
  EXPECT_GT(w.login->TipAlpha(), 0.2f);
  EXPECT_TRUE(w.Shown("tips_Obj"));
  w.app.StepSeconds(0.25f);
  EXPECT_FALSE(w.Shown("tips_Obj"));
  EXPECT_FALSE(w.login->tipShowing);
  // Once it is gone a press shows a tip again.
  w.Tap("LoginBtn");
  EXPECT_TRUE(w.Shown("tips_Obj"));
  EXPECT_EQ(w.Get<engine::ui::Text>("tips_Text")->text, "请先安装微信!");
}

// Allowing in WeChat: the code goes to "/login"; its reply shows the loading view, sends the
// four reads, and after 2 s with all four in the login screen goes.
TEST(LoginUI, AllowingReachesTheLoginRequestAndItsReplyRunsTheSignInLoad) {
  AccountWorld w;
  w.Script(Mode::Allow, 0.2f);
  w.server->Answer("/login", 6000, Json{{"refreshUid", "100007"}, {"token", ""}});
  AnswerSignInReads(w);
  w.login->ShowLoginUI();
  w.app.Step(kDt);
  w.Tap("LoginBtn");
  EXPECT_EQ(w.JavaCallCount("WechatLogin"), 1u);
  EXPECT_EQ(w.Calls("click_wechat_login").size(), 1u);
  ASSERT_TRUE(w.StepUntil([&] { return w.net->back.has_value(); }, 5, 0.001f));
  ASSERT_EQ(w.server->Requests("/login").size(), 1u);
  const std::string body = w.server->Requests("/login")[0].body;
  EXPECT_EQ(body.rfind("code=", 0), 0u) << body;
  EXPECT_GT(body.size(), 5u);
  EXPECT_EQ(w.Calls("login_succeed").size(), 1u);
  EXPECT_TRUE(w.login->loadingShown);
  EXPECT_TRUE(w.Shown("loadingObj"));
  EXPECT_TRUE(w.Shown("progressObj"));
  EXPECT_FALSE(w.Shown("loginObj"));
  const float startedAt = w.app.Time();
  ASSERT_TRUE(w.StepUntil([&] { return w.net->loadOkNum == 4; }, 5, 0.001f));
  for (const char* path :
       {"/user/info", "/account/info", "/user/content/info", "/account/withdraw/dictionary"})
    EXPECT_EQ(w.server->Requests(path).size(), 1u) << path;
  // Every reply is in: the bar moves on with the 2 s the view waits out, and is full at the end
  // with its head at the end.
  w.app.Step(kDt);
  const float early = w.login->progress;
  EXPECT_LT(early, 1);
  w.app.StepSeconds(0.2f);
  EXPECT_GT(w.login->progress, early);
  if (w.app.Time() - startedAt < 1.8f) EXPECT_TRUE(w.login->GetObject().ActiveSelf());
  ASSERT_TRUE(w.StepUntil([&] { return !w.login->GetObject().ActiveSelf(); }));
  EXPECT_FLOAT_EQ(w.login->progress, 1);
  EXPECT_FLOAT_EQ(
      w.Element("progHead")->GetComponent<engine::ui::RectTransform>()->anchoredPosition.x, 1108);
  EXPECT_GE(w.app.Time() - startedAt, 1.9f);
  // The invitation code became the device's customer id.
  EXPECT_EQ(w.legacy->cid.get(), 100007);
}

TEST(LoginUI, AFailedLoginReplyLeavesTheLoginScreenAndTheButtonWorksAgain) {
  AccountWorld w;
  w.Script(Mode::Allow, 0.1f);
  w.server->Answer("/login", 4001, nullptr);
  w.login->ShowLoginUI();
  w.app.Step(kDt);
  w.Tap("LoginBtn");
  ASSERT_TRUE(w.StepUntil([&] { return w.server->Requests("/login").size() == 1; }));
  w.app.StepSeconds(0.5f);
  EXPECT_FALSE(w.login->loadingShown);
  EXPECT_TRUE(w.Shown("loginObj"));
  // The player is told, on the toast above the screen.
  EXPECT_EQ(w.Hint(), "网络异常,请稍后重试!");
  EXPECT_TRUE(w.server->Requests("/user/info").empty());
  w.Tap("LoginBtn");
  EXPECT_TRUE(w.StepUntil([&] { return w.server->Requests("/login").size() == 2; }));
}

// Every answer but success reports "login_fail" with its reason, hides the busy overlay and
// sends nothing to the server; the screen stays and says the reason, unless the player cancelled.
TEST(LoginUI, WechatAnswersOtherThanSuccessReportTheirReasons) {
  struct Case {
    const char* answer;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"msg":"-1","data":""})", "应用程序未安装"},
      {R"({"msg":"-3","data":""})", "授权操作取消"},
      {R"({"msg":"-4","data":""})", "授权失败"},
      {R"({"data":"abc"})", "授权失败"},
      {R"({"msg":"1"})", "授权失败"},  // success without a code
      {"not json", "授权失败"},
  };
  for (const Case& c : cases) {
    AccountWorld w;
    w.login->ShowLoginUI();
    w.main->ShowLoadUI(true);
    w.app.SendMessage("gameRoot", "weChatLogin", c.answer);
    w.app.StepSeconds(0.3f);
    auto fails = w.Calls("login_fail");
    ASSERT_EQ(fails.size(), 1u) << c.answer;
    EXPECT_EQ(fails[0]["reason"], c.reason) << c.answer;
    EXPECT_TRUE(w.Calls("login_succeed").empty()) << c.answer;
    EXPECT_TRUE(w.server->Requests("/login").empty()) << c.answer;
    EXPECT_TRUE(w.Shown("loginObj")) << c.answer;
    const bool cancelled = std::string(c.reason) == "授权操作取消";
    EXPECT_EQ(w.Shown("tips_Obj"), !cancelled) << c.answer;
    if (!cancelled) EXPECT_EQ(w.Label("tips_Text"), c.reason) << c.answer;
  }
}

TEST(LoginUI, CancellingTheWechatSheetReportsTheCancelReason) {
  AccountWorld w;
  w.Script(Mode::Cancel, 0.1f);
  w.login->ShowLoginUI();
  w.app.Step(kDt);
  w.Tap("LoginBtn");
  ASSERT_TRUE(w.StepUntil([&] { return !w.Calls("login_fail").empty(); }));
  EXPECT_EQ(w.Calls("login_fail")[0]["reason"], "授权操作取消");
  EXPECT_TRUE(w.server->Requests("/login").empty());
}

// The loading routine gives up after 5 s without all four replies and shows the quick login
// for a device that signed in before, the full one otherwise, with the network tip on it.
TEST(LoginUI, ALoadNotCompleteIn5SecondsBringsTheLoginViewBack) {
  for (int64_t cid : {0, 100007}) {
    AccountWorld w;
    w.legacy->cid = cid;
    w.login->ShowLoading(false);
    w.net->needLoadOk = true;
    w.net->loadOkNum = 3;
    w.login->StartLoading();
    // Half the minimum time: half the bar; then as far as the three replies of four.
    w.app.StepSeconds(1.f);
    EXPECT_NEAR(w.login->progress, 0.5f, 0.01f);
    w.app.StepSeconds(1.f);
    EXPECT_FLOAT_EQ(w.login->progress, 0.75f);
    EXPECT_NEAR(
        w.Element("progHead")->GetComponent<engine::ui::RectTransform>()->anchoredPosition.x, 831,
        0.01);
    w.app.StepSeconds(3.1f);
    EXPECT_FALSE(w.Shown("loadingObj")) << cid;
    EXPECT_EQ(w.Shown("oneCheckObj"), cid != 0) << cid;
    EXPECT_EQ(w.Shown("loginObj"), cid == 0) << cid;
    EXPECT_TRUE(w.Shown("tips_Obj")) << cid;
    EXPECT_EQ(w.Label("tips_Text"), "网络异常,请稍后再试!") << cid;
  }
}

TEST(LoginUI, TheLoadingViewCanHideItsProgressAndStartsEmpty) {
  AccountWorld w;
  w.login->SetProgress(0.5f);
  w.login->ShowLoading(true);
  EXPECT_TRUE(w.Shown("loadingObj"));
  EXPECT_FALSE(w.Shown("progressObj"));
  EXPECT_FALSE(w.Shown("loginObj"));
  EXPECT_FLOAT_EQ(w.login->progress, 0);
  EXPECT_TRUE(w.InPlaces("signin"));
}

TEST(LoginUI, TallScreensScaleTheAdaptationPart) {
  struct Case {
    int w, h;
    float scale;
  };
  // 1080 × 2400: the root is 3200 units tall, scale 0.51428574 / 0.45.
  const Case cases[] = {{1080, 1920, 1.f}, {1080, 2400, 0.51428574f / 0.45f}, {1440, 2560, 1.f}};
  for (const Case& c : cases) {
    AccountWorld w(c.w, c.h);
    w.login->ShowLoginUI();
    EXPECT_NEAR(w.Element("loginUI/adaptation")->localScale.x, c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(w.Element("loginUI/adaptation")->localScale.y, c.scale, 1e-4) << c.w << "x" << c.h;
  }
}

TEST(LoginUI, ThePrivacyAndAgreementLinksOpenTheirAddresses) {
  AccountWorld w;
  w.app.OverrideSetting("privacyPolicyUrl", "https://example.test/privacy");
  w.app.OverrideSetting("userAgreementUrl", "https://example.test/agreement");
  w.login->ShowLoginUI();
  w.app.Step(kDt);
  w.Tap("yinsiBtn");
  w.Tap("xieyiBtn");
  EXPECT_EQ(w.opened, (std::vector<std::string>{"https://example.test/privacy",
                                                "https://example.test/agreement"}));
}

TEST(LinkOpener, OnlyWebAddressesAreOpened) {
  AccountWorld w;
  for (const char* bad :
       {"", "file:///etc/passwd", "--help", "https://", "https://a b", "javascript:alert(1)"})
    EXPECT_FALSE(engine::LinkOpener::Open(bad)) << bad;
  EXPECT_TRUE(w.opened.empty());
  EXPECT_TRUE(engine::LinkOpener::Open("http://example.test/x?a=1&b=2"));
  EXPECT_EQ(w.opened.size(), 1u);
}

}  // namespace

namespace {

// The quick login view of a returning device works like the full one, with its own toggle.
TEST(LoginUI, TheQuickLoginViewReadsItsOwnToggle) {
  AccountWorld w;
  w.login->ShowLoginAgain(true);
  w.app.Step(1.f / 60);
  ASSERT_TRUE(w.Shown("oneCheckObj"));
  w.Tap("oneCkeckToggle");
  w.Tap("oneCheckLogInBtn");
  EXPECT_EQ(w.Get<engine::ui::Text>("tips_Text")->text, "同意用户协议后方可登陆!");
  EXPECT_EQ(w.JavaCallCount("WechatLogin"), 0u);
  w.Tap("oneCkeckToggle");
  w.Tap("oneCheckLogInBtn");
  EXPECT_EQ(w.JavaCallCount("WechatLogin"), 1u);
  w.Tap("yinsiBtn2");
  EXPECT_EQ(w.opened.size(), 1u);
}

}  // namespace

// The start's loading screen and the login screen's loading view that follows it are one layout:
// the logo, the title, the text and the bar stay where they are when one hands over to the other,
// on a tall screen too.
TEST(LoginUI, TheStartsLoadingScreenAndTheLoadingViewAreOneLayout) {
  for (auto [w_, h_] : {std::pair{1080, 1920}, std::pair{1080, 2400}}) {
    AccountWorld w(w_, h_);
    w.Attach<LoadingUI>("uiLoading")->InitLoadingUI();
    w.login->ShowLoading(false);
    w.app.Step(kDt);
    const std::pair<const char*, const char*> same[] = {
        {"uiLoading/logo", "loginUI/logo"},
        {"uiLoading/title", "loginUI/title"},
        {"uiLoading/subtitle", "loginUI/subtitle"},
        {"uiLoading/loadingText", "loginUI/loadingText"},
        {"uiLoading/slider", "loginUI/progressObj"}};
    for (auto [a, b] : same) {
      const engine::ui::Rect ra = w.CanvasRect(a), rb = w.CanvasRect(b);
      EXPECT_NEAR(ra.x, rb.x, 0.5f) << a << " at " << w_ << "x" << h_;
      EXPECT_NEAR(ra.y, rb.y, 0.5f) << a << " at " << w_ << "x" << h_;
      EXPECT_NEAR(ra.w, rb.w, 0.5f) << a << " at " << w_ << "x" << h_;
      EXPECT_NEAR(ra.h, rb.h, 0.5f) << a << " at " << w_ << "x" << h_;
    }
  }
}
