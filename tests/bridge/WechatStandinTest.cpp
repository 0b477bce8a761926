#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"
#include "support/Codec.h"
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
    RegisterMessage("weChatLogin", [this](const std::string& text) { received.push_back(text); });
  }
  std::vector<std::string> received;
};

// Base64url without padding back to bytes; false on a character outside the alphabet.
bool FromBase64Url(const std::string& text, std::string& out) {
  static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  uint32_t acc = 0;
  int bits = 0;
  out.clear();
  for (char c : text) {
    auto v = abc.find(c);
    if (v == std::string::npos) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

bool IsLowerHex(const std::string& s) {
  return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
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

  void MakeApp(const std::string& folder) {
    app.reset();
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = folder});
    root = &app->CreateObject("gameRoot")->AddComponent<RootReceiver>();
  }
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
  nlohmann::json Answer(size_t i) { return nlohmann::json::parse(root->received.at(i)); }
  std::string Secret() { return app->SettingString("wechatCodeSecret"); }

  testing_support::TempDir dir;
  std::unique_ptr<engine::App> app;
  RootReceiver* root = nullptr;
};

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
  Wechat().SetScript(script);
  auto activity = Activity();
  ASSERT_NE(activity, nullptr);

  EXPECT_EQ(activity->Call("checkWXInstall"), bridge::java::JavaValue(c.installed));
  activity->Call("WechatLogin");

  auto& env = bridge::java::JavaEnv::Get();
  auto logins = env.CallsOf("WechatLogin");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].className, bridge::standin::kActivityClass);
  EXPECT_FALSE(logins[0].isStatic);
  EXPECT_TRUE(logins[0].args.empty());
  EXPECT_EQ(env.CallsOf("checkWXInstall").size(), 1u);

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

INSTANTIATE_TEST_SUITE_P(FourModes, EachMode,
                         ::testing::Values(ModeCase{"Allow", Mode::Allow, 1, "1", true},
                                           ModeCase{"Cancel", Mode::Cancel, 1, "-3", false},
                                           ModeCase{"NotInstalled", Mode::NotInstalled, 0, "-1",
                                                    false},
                                           ModeCase{"Failure", Mode::Failure, 1, "-4", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WechatWorld, TheCodeHasTheServicesFormatAndASignatureOverItsBody) {
  WechatStandin::Script script;
  script.account = "demo_player-1";
  script.nickname = "小明";
  Wechat().SetScript(script);
  const std::string code = Wechat().MakeCode();
  const auto parts = testing_support::Split(code, '.');
  ASSERT_EQ(parts.size(), 6u) << code;
  EXPECT_EQ(parts[0], "wx1");
  EXPECT_EQ(parts[1], "demo_player-1");
  std::string nickname;
  ASSERT_TRUE(FromBase64Url(parts[2], nickname));
  EXPECT_EQ(nickname, "小明");
  EXPECT_EQ(parts[2].find('='), std::string::npos);
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  EXPECT_NEAR(static_cast<double>(std::stoll(parts[3])), static_cast<double>(now), 5.0);
  EXPECT_GE(parts[4].size(), 16u);
  EXPECT_LE(parts[4].size(), 64u);
  EXPECT_TRUE(IsLowerHex(parts[4]));
  ASSERT_EQ(parts[5].size(), 64u);
  EXPECT_TRUE(IsLowerHex(parts[5]));
  const std::string body = code.substr(0, code.rfind('.'));
  ASSERT_FALSE(Secret().empty());
  EXPECT_EQ(parts[5], testing_support::HmacSha256Hex(Secret(), body));
  EXPECT_NE(parts[5], testing_support::HmacSha256Hex(Secret() + "x", body));

  // Every code has a nonce of its own.
  EXPECT_NE(testing_support::Split(Wechat().MakeCode(), '.')[4], parts[4]);
}

TEST_F(WechatWorld, TheAllowAnswerCarriesACodeSignedWithTheSettingsSecret) {
  WechatStandin::Script script;
  script.delaySeconds = 0;
  Wechat().SetScript(script);
  Activity()->Call("WechatLogin");
  app->Step(kDt);
  ASSERT_EQ(root->received.size(), 1u);
  const std::string code = Answer(0).at("data");
  EXPECT_EQ(testing_support::Split(code, '.').back(),
            testing_support::HmacSha256Hex(Secret(), code.substr(0, code.rfind('.'))));
}

TEST_F(WechatWorld, ADeviceKeepsItsAccountAndAnotherDeviceHasItsOwn) {
  const std::string first = Wechat().Account();
  EXPECT_EQ(testing_support::Split(Wechat().MakeCode(), '.')[1], first);
  MakeApp(dir.Path());
  EXPECT_EQ(Wechat().Account(), first);
  testing_support::TempDir other;
  MakeApp(other.Path());
  EXPECT_NE(Wechat().Account(), first);
}

TEST_F(WechatWorld, ALongNicknameIsCutTo64BytesBetweenCharacters) {
  WechatStandin::Script script;
  script.nickname = std::string(50, 'a') + "微信玩家微信玩家";  // 50 + 24 bytes
  Wechat().SetScript(script);
  std::string nickname;
  ASSERT_TRUE(FromBase64Url(testing_support::Split(Wechat().MakeCode(), '.')[2], nickname));
  EXPECT_LE(nickname.size(), 64u);
  EXPECT_GE(nickname.size(), 62u);
  EXPECT_TRUE(IsValidUtf8(nickname));
  EXPECT_EQ(script.nickname.rfind(nickname, 0), 0u);
}

TEST_F(WechatWorld, WithoutASecretOrWithABadAccountAnAllowIsAFailedAuthorization) {
  struct Case {
    const char* secret;
    const char* account;
  } cases[] = {{"", "player"}, {nullptr, "bad.account"}, {nullptr, "名字"}};
  for (const auto& c : cases) {
    MakeApp(dir.Path());
    if (c.secret) app->OverrideSetting("wechatCodeSecret", c.secret);
    WechatStandin::Script script;
    script.delaySeconds = 0;
    script.account = c.account;
    Wechat().SetScript(script);
    EXPECT_EQ(Wechat().MakeCode(), "");
    Activity()->Call("WechatLogin");
    app->Step(kDt);
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(Answer(0).at("msg"), "-4") << c.account;
    EXPECT_EQ(Answer(0).at("data"), "");
  }
}

TEST_F(WechatWorld, InAskModeTheAuthorizationWaitsForTheSheet) {
  WechatStandin::Script script;
  script.mode = Mode::Ask;
  Wechat().SetScript(script);
  Activity()->Call("WechatLogin");
  app->StepSeconds(3, kDt);
  EXPECT_TRUE(root->received.empty());
  EXPECT_EQ(Wechat().WaitingAuthorizations(), 1);
  Wechat().Answer(true);
  app->Step(kDt);
  ASSERT_EQ(root->received.size(), 1u);
  EXPECT_EQ(Answer(0).at("msg"), "1");
  EXPECT_EQ(Wechat().WaitingAuthorizations(), 0);

  Activity()->Call("WechatLogin");
  Wechat().Answer(false);
  app->Step(kDt);
  ASSERT_EQ(root->received.size(), 2u);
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
  app->OverrideSetting("wechatStandin", {{"mode", "sometimes"}, {"delay", "soon"}});
  EXPECT_EQ(Wechat().GetScript().mode, Mode::Allow);
  EXPECT_FLOAT_EQ(Wechat().GetScript().delaySeconds, 0.5f);
}

}  // namespace
}  // namespace bridge_test
