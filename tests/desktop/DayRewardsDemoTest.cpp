// The demo's day's rewards: a new player's run checks in and claims daily tasks through their
// packets; a second run on the same device with the embedded services' clock a day ahead takes
// the piggy bank that opens by itself, and what it takes is what the first day held back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HeadlessDemo.h"
#include "services/SqliteStorage.h"
#include "support/TempDir.h"

namespace {

struct DemoRun {
  demo_test::HeadlessDemo run;
  bool checkedIn = false;
  int tasksClaimed = 0;
  long long piggyTaken = -1, heldBackToday = -1, finalCoins = -1;
};

DemoRun Demo(const std::string& dataDir, long long serverClockOffset) {
  desktop::DesktopOptions o = demo_test::DemoOptions(dataDir, 6);
  o.serverClockOffset = serverClockOffset;
  DemoRun r;
  r.run = demo_test::RunDemo(o, [&r](const desktop::AutoPlayer& demo) {
    r.checkedIn = demo.checkedIn;
    r.tasksClaimed = demo.tasksClaimed;
    r.piggyTaken = demo.piggyTaken;
    r.heldBackToday = demo.heldBackToday;
    r.finalCoins = demo.finalCoins;
  });
  return r;
}

TEST(DayRewardsDemo, ChecksInClaimsTasksAndTheNextDayTakesWhatTheFirstHeldBack) {
  testing_support::TempDir dir;
  const DemoRun first = Demo(dir.Path(), 0);
  ASSERT_EQ(first.run.code, 0) << first.run.out;
  EXPECT_TRUE(first.checkedIn) << first.run.out;
  EXPECT_NE(first.run.out.find("checked in through its packet (红包券x"), std::string::npos)
      << first.run.out;
  EXPECT_GE(first.tasksClaimed, 1);
  EXPECT_NE(
      first.run.out.find("daily task \"每日登录游戏\" (1/1) claimed through its packet: 红包券x"),
      std::string::npos)
      << first.run.out;
  // A new player's first day has no piggy bank to take.
  EXPECT_EQ(first.piggyTaken, -1);
  ASSERT_GT(first.heldBackToday, 0);

  const DemoRun second = Demo(dir.Path(), 24 * 3600);
  ASSERT_EQ(second.run.code, 0) << second.run.out;
  EXPECT_NE(
      second.run.out.find(fmt::format("piggy bank opened by itself (auto): {} coupons held back "
                                      "yesterday",
                                      first.heldBackToday)),
      std::string::npos)
      << second.run.out;
  EXPECT_EQ(second.piggyTaken, first.heldBackToday) << second.run.out;
  EXPECT_NE(second.run.out.find(
                fmt::format("piggy bank taken automatically: {} coupons", first.heldBackToday)),
            std::string::npos)
      << second.run.out;
  // The check-in that follows the automatic piggy bank is done on the new day.
  EXPECT_NE(second.run.out.find("check-in opened by itself (auto)"), std::string::npos)
      << second.run.out;
  EXPECT_TRUE(second.checkedIn);

  services::SqliteStorage storage(
      (std::filesystem::path(dir.Path()) / "services" / "services.sqlite3").string());
  const services::LedgerAudit audit = storage.Audit(100001);
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
  EXPECT_EQ(audit.frozen, audit.ledgerFrozen);
  EXPECT_EQ(audit.balance, second.finalCoins);
  EXPECT_EQ(audit.frozen, second.heldBackToday);
}

}  // namespace
