// The desktop game headless: the autoplay demo against the stand-in services started
// in-process, a new player signing in and the same device coming back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/AutoPlayer.h"
#include "desktop/DesktopRunner.h"
#include "game/maze/GameUI.h"
#include "game/player/UserDataStorage.h"
#include "services/SqliteStorage.h"
#include "support/TempDir.h"

namespace {

desktop::DesktopOptions Headless(const std::string& dataDir, int autoplay) {
  desktop::DesktopOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.autoplay = autoplay;
  o.seed = 7;
  return o;
}

TEST(DesktopRunner, TheDemoSignsInANewPlayerAndTheDeviceComesBackWithoutTheLoginScreen) {
  testing_support::TempDir dir;
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 0));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_TRUE(runner.Autoplay()->sawLoginScreen);
    EXPECT_TRUE(runner.Autoplay()->reachedGameScreen);
    EXPECT_NE(out.find("stand-in services on http://127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("login screen"), std::string::npos) << out;
  }
  // The services keep their data in the device's folder, so the account is still there.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "services"));
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 0));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_FALSE(runner.Autoplay()->sawLoginScreen) << out;
    EXPECT_TRUE(runner.Autoplay()->reachedGameScreen);
    EXPECT_NE(out.find("returning player"), std::string::npos) << out;
  }
}

// Level, packet, video, coupons, next level: the free first packet and one granted after a
// watched video; the balance the demo prints is what the services' ledger holds.
TEST(DesktopRunner, TheDemoPlaysTheLevelCycleAndItsBalanceIsTheLedgers) {
  testing_support::TempDir dir;
  long long printed = -1;
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 2));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("red packet \"新人红包\": opening"), std::string::npos) << out;
    EXPECT_NE(out.find("红包券x1000"), std::string::npos) << out;
    EXPECT_NE(out.find("red packet \"通关红包\": opening"), std::string::npos) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_EQ(runner.Autoplay()->levelsWon, 2);
    printed = runner.Autoplay()->finalCoins;
    // The balance on the game screen rolled up to the account's.
    ASSERT_TRUE(GameUI::Instance && UserDataStorage::inst);
    EXPECT_GT(UserDataStorage::inst->userAmount, 0.f);
    EXPECT_EQ(GameUI::Instance->userAccountText,
              fmt::format("{:.2f}<size=34>元</size>", UserDataStorage::inst->userAmount));
  }
  services::SqliteStorage storage(
      (std::filesystem::path(dir.Path()) / "services" / "services.sqlite3").string());
  const services::LedgerAudit audit = storage.Audit(100001);
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
  EXPECT_EQ(printed, audit.balance);
  // More than the free packet: the video packet was granted too.
  EXPECT_GT(audit.ledgerCoins + audit.ledgerFrozen, 1000);
}

// After its last level, with the balance past the smallest tier, the demo withdraws that tier
// through the wallet and the captcha; the balance it prints at the end is the one before less the
// tier's coupons, as the services' ledger holds it. On the same device again the tier has nothing
// left and the demo says so.
TEST(DesktopRunner, AfterItsLevelsTheDemoWithdrawsTheSmallestTierAndPrintsTheLedgersBalance) {
  testing_support::TempDir dir;
  long long before = -1, after = -1;
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 10));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << out;
    ASSERT_TRUE(runner.Autoplay());
    EXPECT_NE(out.find("balance before the withdrawal: "), std::string::npos) << out;
    EXPECT_NE(out.find("withdrew 0.3 元"), std::string::npos) << out;
    EXPECT_LT(out.find("withdrew 0.3 元"), out.find("final coupon balance: ")) << out;
    EXPECT_FLOAT_EQ(runner.Autoplay()->withdrawnYuan, 0.3f);
    before = runner.Autoplay()->coinsBeforeWithdrawal;
    after = runner.Autoplay()->finalCoins;
  }
  EXPECT_EQ(after, before - 3000);
  services::SqliteStorage storage(
      (std::filesystem::path(dir.Path()) / "services" / "services.sqlite3").string());
  const services::LedgerAudit audit = storage.Audit(100001);
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
  EXPECT_EQ(after, audit.balance);

  // The 0.3 元 tier is one withdrawal a lifetime: a second demo leaves the balance alone.
  {
    desktop::DesktopRunner runner(Headless(dir.Path(), 1));
    testing::internal::CaptureStdout();
    const int code = runner.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("the 0.3 元 tier has none left: no withdrawal"), std::string::npos) << out;
    EXPECT_FLOAT_EQ(runner.Autoplay()->withdrawnYuan, 0);
  }
}

TEST(DesktopRunner, ADemoThatCannotReachItsServerFailsInsteadOfReportingSuccess) {
  testing_support::TempDir dir;
  desktop::DesktopOptions o = Headless(dir.Path(), 0);
  // Nothing listens on port 9 of loopback: the configuration cannot load.
  o.serverUrl = "http://127.0.0.1:9";
  o.cdnUrl = "http://127.0.0.1:9";
  desktop::DesktopRunner runner(o);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = runner.Run();
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  // At once, with what the network-error dialog says, rather than after a stage's time-out.
  EXPECT_NE(err.find("autoplay: the game says \"网络异常 请检查网络设置后重试\""),
            std::string::npos)
      << err;
}

}  // namespace
