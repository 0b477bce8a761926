#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"
#include "support/EnvelopeServer.h"
#include "support/TempDir.h"

namespace bridge_test {
namespace {

using bridge::standin::WechatStandin;
using Mode = WechatStandin::Mode;
constexpr float kDt = 1.f / 60;

// Notes every WeChat answer the game's root object receives.
class RootReceiver : public engine::Component {
 public:
  void Awake() override {
    // Kept as raw text and parsed later by Answer, so waiting for an answer needs no more than a
    // look at whether the list is empty.
    RegisterMessage("weChatLogin", [this](const std::string& text) { received.push_back(text); });
  }
  std::vector<std::string> received;
};

// Walks from lead byte to lead byte, so a string cut inside a character fails either at its end or
// at a byte that does not continue the character. An empty string passes.
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length. 微 starts with 0xE5, and 0xE5 >> 4 is 14, so
    // it takes 3 bytes; a continuation byte such as 0xBE matches no case and gives 0.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

class WechatWorld : public ::testing::Test {
 protected:
  void SetUp() override { MakeApp(dir.Path()); }
  void TearDown() override { app.reset(); }

  // Also serves to restart the device: the same folder keeps what was stored, while the settings,
  // the script and the received answers start afresh and must be set again.
  void MakeApp(const std::string& folder) {
    // The old app has to be gone before the new one is built, because make_unique would otherwise
    // construct the second while the first is still alive.
    app.reset();
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = folder});
    root = &app->CreateObject("gameRoot")->AddComponent<RootReceiver>();
  }
  // Looked up at each use rather than stored, since MakeApp replaces the app underneath.
  WechatStandin& Wechat() {
    WechatStandin* w = WechatStandin::Current();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  bridge::java::JavaObjectPtr Activity() {
    return bridge::java::JavaClass(bridge::standin::kPlayerClass)
        .GetStatic("currentActivity")
        .AsObject();
  }
  // Indexes are checked: asking for an answer that has not come throws and fails the test.
  nlohmann::json Answer(size_t i) { return nlohmann::json::parse(root->received.at(i)); }
  // Steps frames until an answer came from the service, within a few seconds of real time.
  bool WaitForAnswer() {
    // The limit is in real time because the service is reached over HTTP, and frames stepped here
    // pass much faster than their 1/60 second of game time. An answer already received returns
    // true at once, so a second wait in the same app would not wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (root->received.empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->Step(kDt);
    }
    return true;
  }

  // Declared before the app, so the folder outlives it.
  testing_support::TempDir dir;
  std::unique_ptr<engine::App> app;
  RootReceiver* root = nullptr;
};

// One way the login can end: what checkWXInstall returns, the "msg" of the answer, and whether its
// "data" holds a code.
struct ModeCase {
  const char* name;
  Mode mode;
  int32_t installed;
  const char* msg;
  bool hasCode;
};

class EachMode : public WechatWorld, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EachMode, TheActivityAnswersTheRootObjectAfterTheDelay) {
  const ModeCase& c = GetParam();
  WechatStandin::Script script;
  script.mode = c.mode;
  script.delaySeconds = 1.f;
  // The script must be in place before the login, which is answered according to its mode and
  // delay.
  Wechat().SetScript(script);
  auto activity = Activity();
  ASSERT_NE(activity, nullptr);

  EXPECT_EQ(activity->Call("checkWXInstall"), bridge::java::JavaValue(c.installed));
  activity->Call("WechatLogin");

  auto& env = bridge::java::JavaEnv::Get();
  // The Java environment records the calls made through it, which shows that the login went to the
  // activity as an instance call without arguments.
  auto logins = env.CallsOf("WechatLogin");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].className, bridge::standin::kActivityClass);
  EXPECT_FALSE(logins[0].isStatic);
  EXPECT_TRUE(logins[0].args.empty());
  EXPECT_EQ(env.CallsOf("checkWXInstall").size(), 1u);

  // The script's delay is 1 second: silence is required at 0.9 and the answer at 1.1.
  app->StepSeconds(0.9f, kDt);
  EXPECT_TRUE(root->received.empty()) << "answered before the delay";
  app->StepSeconds(0.2f, kDt);
  ASSERT_EQ(root->received.size(), 1u);
  const auto answer = Answer(0);
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer.at("msg"), c.msg);
  ASSERT_TRUE(answer.at("data").is_string());
  EXPECT_EQ(answer.at("data").get<std::string>().empty(), !c.hasCode);
  app->StepSeconds(2, kDt);
  EXPECT_EQ(root->received.size(), 1u) << "one answer per login";
}

// The generator at the end turns each case's name into the suffix of its test, so names must be
// unique and made of characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(FourModes, EachMode,
                         ::testing::Values(ModeCase{"Allow", Mode::Allow, 1, "1", true},
                                           ModeCase{"Cancel", Mode::Cancel, 1, "-3", false},
                                           ModeCase{"NotInstalled", Mode::NotInstalled, 0, "-1",
                                                    false},
                                           ModeCase{"Failure", Mode::Failure, 1, "-4", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a WeChat service address the code is the service's. The device's first authorization
// gets an install secret, kept owner-only in the data folder and sent with every later one.
TEST_F(WechatWorld, CodesComeFromTheServiceWhichBindsTheDeviceAtItsFirstAuthorization) {
  testing_support::EnvelopeServer service;
  const std::string secret(64, 'c');
  service.Answer("/wechat/authorize", 6000,
                 {{"account", "wx0011"}, {"code", "code-1"}, {"installSecret", secret}});
  app->OverrideSetting("wechatServiceUrl", service.Url());
  WechatStandin::Script script;
  // Without the scripted delay, the wait is down to the service's reply.
  script.delaySeconds = 0;
  // That is 74 bytes against a limit of 64. After the 50 letters 14 bytes remain, enough for four
  // characters of 3 bytes, so the cut should fall at 62; a plain cut at 64 would split the fifth.
  script.nickname = std::string(50, 'a') + "微信玩家微信玩家";  // 50 + 24 bytes
  Wechat().SetScript(script);
  EXPECT_EQ(Wechat().Account(), "") << "no account before the first authorization";
  Activity()->Call("WechatLogin");
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(Answer(0), (nlohmann::json{{"msg", "1"}, {"data", "code-1"}}));
  auto first = nlohmann::json::parse(service.Bodies("/wechat/authorize").at(0));
  // A device that was never authorized has neither to send, and their absence is what marks the
  // request as a first one.
  EXPECT_FALSE(first.contains("account"));
  EXPECT_FALSE(first.contains("installSecret"));
  // The nickname is cut to 64 bytes between characters.
  const std::string nickname = first.at("nickname");
  EXPECT_LE(nickname.size(), 64u);
  EXPECT_GE(nickname.size(), 62u);
  EXPECT_TRUE(IsValidUtf8(nickname));
  // Found at position 0, so the sent name is a true beginning of the scripted one.
  EXPECT_EQ(script.nickname.rfind(nickname, 0), 0u);

  const std::string file = dir.Path() + "/" + WechatStandin::kInstallFile;
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask leaves the permission bits: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Wechat().Account(), "wx0011");

  // The next run of the same device asks for its account with its secret.
  MakeApp(dir.Path());
  app->OverrideSetting("wechatServiceUrl", service.Url());
  // This reply carries no secret, so the one sent in the second request can only come from the
  // file the first run left.
  service.Answer("/wechat/authorize", 6000, {{"account", "wx0011"}, {"code", "code-2"}});
  script.nickname = "小明";
  Wechat().SetScript(script);
  Activity()->Call("WechatLogin");
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(Answer(0).at("data"), "code-2");
  // The server outlived the restart and kept both bodies, so index 1 is the second run's request.
  auto second = nlohmann::json::parse(service.Bodies("/wechat/authorize").at(1));
  EXPECT_EQ(second.at("account"), "wx0011");
  EXPECT_EQ(second.at("installSecret"), secret);
  EXPECT_EQ(second.at("nickname"), "小明");
}

// No code can be had: a bad account in the script, a service that refuses, or none listening.
TEST_F(WechatWorld, WithoutACodeAnAllowIsAFailedAuthorization) {
  struct Case {
    const char* name;
    const char* account;
    // Used as the reply's code when the server is asked; for 0 the address is pointed at port 9
    // instead.
    int serviceCode;  // 0: nobody listens
  } cases[] = {{"bad account", "bad.account", 6000},
               {"account outside the characters", "名字", 6000},
               {"refused", "player", 4103},
               {"unreachable", "player", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::EnvelopeServer service;
    service.Answer("/wechat/authorize", c.serviceCode, {{"account", "player"}, {"code", "code"}});
    // A new app for each case empties the list of answers, without which WaitForAnswer would
    // return on the previous one.
    MakeApp(dir.Path());
    app->OverrideSetting("wechatServiceUrl",
                         c.serviceCode == 0 ? std::string("http://127.0.0.1:9") : service.Url());
    WechatStandin::Script script;
    script.delaySeconds = 0;
    script.account = c.account;
    Wechat().SetScript(script);
    Activity()->Call("WechatLogin");
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Answer(0).at("msg"), "-4");
    EXPECT_EQ(Answer(0).at("data"), "");
  }
}

// Without a service the script plays WeChat: a fresh code each time that no services accept.
TEST_F(WechatWorld, WithoutAServiceTheCodeIsAnOfflineOne) {
  std::vector<std::string> codes;
  // The callbacks have run by the time the loop ends, with no frame stepped in between.
  for (int i = 0; i < 2; ++i)
    Wechat().RequestCode([&](const std::string& c) { codes.push_back(c); });
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].rfind("offline.", 0), 0u) << codes[0];
  EXPECT_NE(codes[0], codes[1]);
}

TEST_F(WechatWorld, InAskModeTheAuthorizationWaitsForTheSheet) {
  WechatStandin::Script script;
  script.mode = Mode::Ask;
  Wechat().SetScript(script);
  Activity()->Call("WechatLogin");
  // Far beyond the default delay of half a second, so it is the missing decision and not the delay
  // that holds the answer back.
  app->StepSeconds(3, kDt);
  EXPECT_TRUE(root->received.empty());
  EXPECT_EQ(Wechat().WaitingAuthorizations(), 1);
  // The decision is delivered to the root object by the next step.
  Wechat().Answer(true);
  app->Step(kDt);
  ASSERT_EQ(root->received.size(), 1u);
  EXPECT_EQ(Answer(0).at("msg"), "1");
  EXPECT_EQ(Wechat().WaitingAuthorizations(), 0);

  Activity()->Call("WechatLogin");
  Wechat().Answer(false);
  app->Step(kDt);
  ASSERT_EQ(root->received.size(), 2u);
  // Refusing on the sheet gives the same "msg" as the Cancel mode.
  EXPECT_EQ(Answer(1).at("msg"), "-3");
  // Nothing waits any more, so a stray answer sends nothing.
  Wechat().Answer(true);
  app->Step(kDt);
  EXPECT_EQ(root->received.size(), 2u);
}

TEST_F(WechatWorld, TheScriptOfARunComesFromTheSettings) {
  app.reset();
  app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
  app->OverrideSetting("wechatStandin", {{"mode", "notInstalled"},
                                         {"delay", 0.25},
                                         {"account", "from-settings"},
                                         {"nickname", "设置"}});
  root = &app->CreateObject("gameRoot")->AddComponent<RootReceiver>();
  const auto& script = Wechat().GetScript();
  EXPECT_EQ(script.mode, Mode::NotInstalled);
  EXPECT_FLOAT_EQ(script.delaySeconds, 0.25f);
  EXPECT_EQ(Wechat().Account(), "from-settings");
  EXPECT_EQ(Activity()->Call("checkWXInstall"), bridge::java::JavaValue(int32_t{0}));

  // An unknown mode keeps the default.
  app.reset();
  app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
  // The delay is text where a number belongs, and it falls back to its default of 0.5 as the mode
  // falls back to Allow.
  app->OverrideSetting("wechatStandin", {{"mode", "sometimes"}, {"delay", "soon"}});
  EXPECT_EQ(Wechat().GetScript().mode, Mode::Allow);
  EXPECT_FLOAT_EQ(Wechat().GetScript().delaySeconds, 0.5f);
}

}  // namespace
}  // namespace bridge_test
