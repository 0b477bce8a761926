// The WeChat stand-in against the stand-in WeChat service: a device's first authorization binds
// its account to the install secret it keeps, so a device holding only the account's name gets
// no code for it, and the owner's next run still signs in as the same player.
#include <gtest/gtest.h>

#include "SignInFixture.h"

namespace integration {
namespace {

class WechatInstall : public SignInFixture {
 protected:
  // The signed-in player's invitation code, as the game reads it.
  std::string Player() {
    std::string code;
    bool got = false;
    web_->StartRoutine(web_->GetQueue(nullptr, "/user/info",
                                      [&](int32_t state, const std::string&,
                                          const nlohmann::json& records, const nlohmann::json&) {
                                        got = true;
                                        if (state == 6000)
                                          code = records.value("invitationCode", "");
                                      }));
    EXPECT_TRUE(StepUntil([&] { return got; }));
    return code;
  }
};

TEST_F(WechatInstall, AnotherDeviceKnowingTheAccountsNameGetsNoCodeForIt) {
  StartGame();
  ASSERT_TRUE(SignIn("owner", "小明"));
  const std::string player = Player();
  ASSERT_FALSE(player.empty());

  // A fresh device that names the account but holds no install secret.
  StopGame();
  StartGame();
  EXPECT_EQ(testing_support::WechatCodeFor(*app_, server_->BaseUrl(), "owner"), "");
  EXPECT_TRUE(log_.Contains("WeChat service gave no code"));

  // The owner's device, with its secret, is the same player as before.
  StopGame();
  StartGame();
  ASSERT_TRUE(SignIn("owner", "小明"));
  EXPECT_EQ(Player(), player);
}

}  // namespace
}  // namespace integration
