// The replay memory's own table and its log: what it remembers, what it forgets at the edge of
// the window, and that an older database's entries stay refused after the upgrade.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>

#include "services/ReplayMemory.h"
#include "services/SqliteConnection.h"
#include "services/SqliteStorage.h"

namespace servicestest {
namespace {

TEST(ReplayMemory, RemembersEachRequestOnceThroughGrowth) {
  services::ReplayMemory memory;
  // Enough in one second to make its table grow several times.
  for (long long n = 0; n < 5000; ++n) ASSERT_TRUE(memory.Insert(1000, 100001 + n % 7, n)) << n;
  for (long long n = 0; n < 5000; ++n) EXPECT_FALSE(memory.Insert(1000, 100001 + n % 7, n)) << n;
  EXPECT_EQ(memory.Size(), 5000u);
  // The same player and nonce in another second, or another player, is another request.
  EXPECT_TRUE(memory.Insert(1001, 100001, 0));
  EXPECT_TRUE(memory.Insert(1000, 100008, 0));
}

TEST(ReplayMemory, ForgetsOnlyTheSecondsBeforeTheCutoff) {
  services::ReplayMemory memory;
  for (long long ts : {98, 99, 100, 101}) ASSERT_TRUE(memory.Insert(ts, 100001, 123456));
  memory.ForgetBefore(100);
  EXPECT_EQ(memory.Size(), 2u);
  EXPECT_FALSE(memory.Insert(100, 100001, 123456)) << "the cutoff's own second is kept";
  EXPECT_FALSE(memory.Insert(101, 100001, 123456));
  EXPECT_TRUE(memory.Insert(99, 100001, 123456)) << "forgotten";
}

class ReplayLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rp-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "services.sqlite3").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Whether the store takes (player, ts, nonce) as a new request.
  static bool Fresh(services::Storage& storage, long long ts, long long nonce, long long now) {
    std::promise<std::optional<services::RequestCheck>> answer;
    storage.RememberRequest("", 100001, ts, nonce, 301, now,
                            [&](auto check) { answer.set_value(check); });
    auto check = answer.get_future().get();
    EXPECT_TRUE(check.has_value()) << "the store failed";
    return check == services::RequestCheck::kFresh;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(ReplayLogTest, AnOlderDatabasesEntriesAreRefusedAfterTheUpgrade) {
  { services::SqliteStorage made(path_); }
  {
    // Back to version 2 by hand: its keyed table of entries, one request in it.
    services::SqliteConnection db(path_, false);
    db.Exec(
        "DROP TABLE replay_log; CREATE TABLE replay_entries (ts INTEGER NOT NULL, user_id INTEGER "
        "NOT NULL, nonce INTEGER NOT NULL, PRIMARY KEY (ts, user_id, nonce)); "
        "INSERT INTO replay_entries VALUES (5000, 100001, 424242); "
        "UPDATE schema_version SET version = 2;");
  }
  services::SqliteStorage upgraded(path_);
  EXPECT_FALSE(Fresh(upgraded, 5000, 424242, 5010)) << "remembered across the upgrade";
  EXPECT_TRUE(Fresh(upgraded, 5000, 424243, 5010));
  EXPECT_EQ(upgraded.RememberedRequests(), 2);
}

TEST_F(ReplayLogTest, TheLogKeepsWhatTheWindowHoldsAcrossRestarts) {
  {
    services::SqliteStorage first(path_);
    ASSERT_TRUE(Fresh(first, 5000, 1, 5000));
    ASSERT_TRUE(Fresh(first, 5100, 2, 5100));
  }
  services::SqliteStorage second(path_);
  // At 5302 the window reaches back to 5001: the first request is forgotten, the second not.
  EXPECT_FALSE(Fresh(second, 5100, 2, 5302));
  EXPECT_TRUE(Fresh(second, 5302, 3, 5302));
  EXPECT_EQ(second.RememberedRequests(), 2) << "the row of the first request was deleted";
}

}  // namespace
}  // namespace servicestest
