// The demo's withdrawal after its last level: with the balance past the smallest tier it
// withdraws that tier through the wallet and the captcha, and the balance it prints at the end
// is the one before less the tier's coupons, as the services' ledger holds it; on the same
// device again the tier has nothing left and the demo says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/AutoPlayer.h"
#include "desktop/DesktopRunner.h"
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

TEST(DemoWithdraw, TheDemoWithdrawsTheSmallestTierAndPrintsTheLedgersBalance) {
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

}  // namespace
