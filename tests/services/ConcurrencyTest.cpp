// Many clients at once: packets and withdrawals keep every ledger balanced and never pay twice
// (on PostgreSQL at SERIALIZABLE, where they meet serialization failures and try again).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

// Lets many threads grant and withdraw at once, then compares the sums seen by the clients with
// the stored ledgers. The tests cover separate players, one player emptying a balance, and one
// verification id sent repeatedly. In each, sign-in is finished before the threads start, and the
// totals are read only after all of them are joined.
class ConcurrencyTest : public ServicesFixture {
 protected:
  // Set in the constructor because gtest runs that before SetUp, so the choice is in place by
  // then.
  ConcurrencyTest() { serializable_ = true; }

  void EditSettings(nlohmann::json& s) override { OneUnlimitedTier(s, "t1"); }

  // The invitation code is the player's numeric id in text form, which is what Audit takes; stoll
  // throws if it is not a number.
  long long UserId(ServiceClient& c) {
    return std::stoll(c.Get("/user/info").Records()["invitationCode"].get<std::string>());
  }
};

TEST_F(ConcurrencyTest, FiftyClientsGrantAndWithdrawWithBalancedLedgers) {
  constexpr int kClients = 50;
  std::vector<std::unique_ptr<ServiceClient>> clients;
  std::vector<long long> ids;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(SignedIn("crowd" + std::to_string(i)));
    ids.push_back(UserId(*clients.back()));
  }
  // Sized up front and indexed by client, so each thread writes only its own element and no lock
  // is needed.
  std::vector<long long> paid(kClients, 0);
  std::vector<int> withdrawn(kClients, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    // The index is captured by value because the loop goes on changing it; the vectors are
    // captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, i] {
      ServiceClient& c = *clients[static_cast<size_t>(i)];
      for (int round = 0; round < 4; ++round) {
        // Each grant of 1300 splits into 1040 to spend and 260 held back, and takes a fresh
        // verification id so that it counts as a new one.
        auto grant =
            c.PostJson("/redPacket/drawAppoint/v2", {{"amount", "1300"}, {"stid", Stid("20")}});
        EXPECT_EQ(grant.Code(), 6000) << "client " << i << " round " << round;
        if (grant.Code() == 6000 && grant.Records().value("awardFlag", false))
          paid[static_cast<size_t>(i)] += grant.Records()["coinAmount"].get<long long>();
        // Every round's grant covers its withdrawal: nothing is refused, nothing fails.
        const int code = c.Get("/account/withdraw/create", {{"withdrawCode", "t1"}}).Code();
        EXPECT_EQ(code, 6000) << "client " << i << " round " << round;
        if (code == 6000) ++withdrawn[static_cast<size_t>(i)];
      }
    });
  }
  for (auto& t : threads) t.join();

  auto storage = OpenStorage();
  // With all four rounds done, a client was paid 4160 and withdrew 4000, which leaves a balance of
  // 160 and 1040 frozen.
  for (int i = 0; i < kClients; ++i) {
    auto audit = storage->Audit(ids[static_cast<size_t>(i)]);
    EXPECT_EQ(paid[static_cast<size_t>(i)], 4 * 1040) << "client " << i;
    EXPECT_EQ(audit.withdrawals, withdrawn[static_cast<size_t>(i)]);
    EXPECT_EQ(audit.balance,
              paid[static_cast<size_t>(i)] - 1000LL * withdrawn[static_cast<size_t>(i)]);
    EXPECT_EQ(audit.balance, audit.ledgerCoins);
    EXPECT_EQ(audit.frozen, audit.ledgerFrozen);
    EXPECT_EQ(audit.frozen, 4 * 260);
  }
}

TEST_F(ConcurrencyTest, OnePlayerRacingWithdrawalsNeverGoesBelowZero) {
  auto owner = SignedIn("racer");
  for (int i = 0; i < 7; ++i) {  // 7 x 1040 coupons: seven withdrawals of 1000
    ASSERT_EQ(
        owner->PostJson("/redPacket/drawAppoint/v2", {{"amount", "1300"}, {"stid", Stid("20")}})
            .Records()["awardFlag"],
        true);
  }
  constexpr int kThreads = 50;
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      // Every thread has its own client but carries the owner's token and key, so the requests
      // race on a single account without sharing a client object.
      auto c = NewClient();
      c->SetCredentials(owner->Token(), owner->Key());
      const int code = c->Get("/account/withdraw/create", {{"withdrawCode", "t1"}}).Code();
      EXPECT_TRUE(code == 6000 || code == 7000) << "paid out or not enough, never a failure";
      if (code == 6000) ++succeeded;
    });
  }
  for (auto& t : threads) t.join();
  // The 7280 coupons cover exactly seven withdrawals, so the other 43 threads must have been told
  // 7000, and 280 coupons remain.
  EXPECT_EQ(succeeded.load(), 7);
  HttpResult account = owner->Get("/account/info");
  EXPECT_EQ(account.Records()["coinTotal"], 7 * 1040 - 7 * 1000);
  EXPECT_EQ(owner->Get("/account/withdraw/list", {{"size", "50"}}).Records()["total"], 7);
}

TEST_F(ConcurrencyTest, OneVerificationIdSentByManyPaysOnce) {
  auto owner = SignedIn("sharer");
  // Made once, outside the threads: all twenty requests carry the same id, and only the first to
  // be recorded may pay.
  const std::string stid = Stid("20");
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i) {
    threads.emplace_back([&] {
      auto c = NewClient();
      c->SetCredentials(owner->Token(), owner->Key());
      auto r = c->PostJson("/redPacket/drawAppoint/v2", {{"amount", "1300"}, {"stid", stid}});
      // A reply without awardFlag counts as no grant, so refusals may take either form.
      if (r.Records().value("awardFlag", false)) ++granted;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 1);
  EXPECT_EQ(owner->Get("/account/info").Records()["coinTotal"], 1040);
}

}  // namespace
}  // namespace servicestest
