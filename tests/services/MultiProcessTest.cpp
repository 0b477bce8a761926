// Several service processes on one database behave as one server: a verification id, a signed
// request and a player's balance are each decided once, whichever process they reach; and a
// process killed in the middle of a load loses nothing it acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServiceProcess.h"
#include "ServicesFixture.h"

namespace servicestest {
namespace {

// Runs extra service processes beside the fixture's own server, all on the same settings file and
// data. Tests sign a player in once, hand the credentials to clients of each process, race them
// from threads, and then compare the answers with the totals that the storage audit reads directly
// from the database.
class MultiProcessTest : public ServicesFixture {
 protected:
  // The tier t1 is the one the withdrawals below ask for; each success costs 1000 coupons, and a
  // player can take it repeatedly.
  void EditSettings(nlohmann::json& s) override { OneUnlimitedTier(s, "t1"); }

  // Another service process on the test's database and settings.
  std::unique_ptr<ServiceProcess> StartProcess() {
    // The child gets the fixture's own paths, so both sides share sessions, balances and
    // remembered requests. The database option is passed only when the fixture names one.
    std::vector<std::string> options = {"--settings", settingsFile_, "--data", options_.dataDir};
    if (!options_.database.empty()) {
      options.insert(options.end(), {"--database", options_.database});
    }
    // ASSERT macros cannot be used in a function that returns a value, so a failed start is only
    // recorded here and callers must assert Started() before they use the process.
    auto process = std::make_unique<ServiceProcess>(options);
    EXPECT_TRUE(process->Started()) << "rollpaint-services did not start";
    return process;
  }

  // A client of process (i % 2) with the owner's credentials.
  std::unique_ptr<ServiceClient> As(const ServiceClient& owner, const ServiceProcess& process) {
    // Copies the token and key instead of logging in again, because a new login would end the
    // owner's session. Threads each make a client of their own this way.
    auto c = NewClientOf(process.BaseUrl());
    c->SetCredentials(owner.Token(), owner.Key());
    return c;
  }

  // The invitation code doubles as the numeric player id that the storage audit takes; stoll
  // throws if it is not a number.
  static long long UserId(ServiceClient& c) {
    return std::stoll(c.Get("/user/info").Records()["invitationCode"].get<std::string>());
  }

  // Asks for 1300 coupons, which an eCPM of 20 covers: 1040 go to the balance and 260 are held
  // back. A reply without awardFlag counts as not granted.
  static bool Granted(ServiceClient& c, const std::string& stid) {
    return c.PostJson("/redPacket/drawAppoint/v2", {{"amount", "1300"}, {"stid", stid}})
        .Records()
        .value("awardFlag", false);
  }
};

// Ten threads per process race with one id. A check kept in each process's memory would pay twice,
// so exactly one grant and a balance of 1040 show that the database decides.
TEST_F(MultiProcessTest, AVerificationIdSentToTwoProcessesPaysOnce) {
  auto a = StartProcess();
  auto b = StartProcess();
  ASSERT_TRUE(a->Started() && b->Started());
  auto owner = SignedIn("sharer");
  const std::string stid = Stid("20");
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i) {
    threads.emplace_back([&, i] {
      auto c = As(*owner, i % 2 == 0 ? *a : *b);
      if (Granted(*c, stid)) ++granted;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 1);
  EXPECT_EQ(As(*owner, *b)->Get("/account/info").Records()["coinTotal"], 1040);
}

TEST_F(MultiProcessTest, ARequestAcceptedByOneProcessIsAReplayOnTheOther) {
  auto a = StartProcess();
  auto b = StartProcess();
  ASSERT_TRUE(a->Started() && b->Started());
  auto owner = SignedIn("replayer");
  // Both have remembered requests of their own before, so each must learn the other's.
  ASSERT_EQ(As(*owner, *a)->Get("/account/info").Code(), 6000);
  // Without these reads a process might load the shared record on its first request and pass by
  // luck; now both start the race with a state that is already in use.
  ASSERT_EQ(As(*owner, *b)->Get("/account/info").Code(), 6000);
  // Signed once and then sent unchanged by all twenty threads through Raw, so every copy carries
  // the same signature. Signing inside the threads would make twenty different requests and test
  // only the free-packet rule.
  auto prepared = owner->Sign("/redPacket/drawAppoint", {{"amount", "1000"}}, {});
  std::atomic<int> accepted{0}, replayed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i) {
    threads.emplace_back([&, i] {
      auto c = As(*owner, i % 2 == 0 ? *a : *b);
      const int code = c->Raw("GET", prepared.pathAndQuery, prepared.headers).Code();
      ++(code == 6000 ? accepted : replayed);
      // The counter above takes any code but 6000 as a replay, so this check keeps other failures,
      // such as 4201 for a spent free packet, from passing as one.
      EXPECT_TRUE(code == 6000 || code == 4004) << code;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_EQ(replayed.load(), 19);
  EXPECT_EQ(owner->Get("/account/info").Records()["coinTotal"], 800);
}

// A process that served a token knows its session; a login on the other process still ends the
// old token there, and what it sent changes nothing.
TEST_F(MultiProcessTest, ALoginOnOneProcessEndsTheOldTokenOnTheOther) {
  auto a = StartProcess();
  auto b = StartProcess();
  ASSERT_TRUE(a->Started() && b->Started());
  auto first = NewClientOf(a->BaseUrl());
  ASSERT_EQ(first->Login(Code("switcher")).Code(), 6000);
  ASSERT_EQ(first->Get("/account/info").Code(), 6000);
  auto second = NewClientOf(b->BaseUrl());
  ASSERT_EQ(second->Login(Code("switcher")).Code(), 6000);
  // The first process served this token a moment ago, so a session remembered there without asking
  // the database would still let the packet through. The zero balance read next, with the new
  // token on that same process, shows it did not.
  EXPECT_EQ(first->Get("/redPacket/drawAppoint", {{"amount", "1000"}}).Code(), 4001);
  EXPECT_EQ(As(*second, *a)->Get("/account/info").Records()["coinTotal"], 0);
  EXPECT_EQ(first->Get("/account/info").Code(), 4001) << "and every request after it";
}

TEST_F(MultiProcessTest, RacingWithdrawalsOnTwoProcessesNeverGoBelowZero) {
  auto a = StartProcess();
  auto b = StartProcess();
  ASSERT_TRUE(a->Started() && b->Started());
  auto owner = SignedIn("racer");
  // Seven grants of 1040 make 7280 coupons, enough for seven withdrawals of 1000 with 280 left. An
  // eighth success among the fifty attempts would push the balance below zero.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(Granted(*owner, Stid("20")));  // 7 x 1040 coupons
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      auto c = As(*owner, i % 2 == 0 ? *a : *b);
      if (c->Get("/account/withdraw/create", {{"withdrawCode", "t1"}}).Code() == 6000) ++succeeded;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(succeeded.load(), 7);
  const auto audit = OpenStorage()->Audit(UserId(*owner));
  EXPECT_EQ(audit.balance, 7 * 1040 - 7 * 1000);
  EXPECT_EQ(audit.withdrawals, 7);
  // The stored balance must equal the sum of the ledger entries; a lost update between processes
  // would leave the two apart even if the count of successes were right.
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
}

TEST_F(MultiProcessTest, PlayersOnTwoProcessesKeepEveryLedgerBalanced) {
  auto a = StartProcess();
  auto b = StartProcess();
  ASSERT_TRUE(a->Started() && b->Started());
  constexpr int kPlayers = 16;
  std::vector<std::unique_ptr<ServiceClient>> owners;
  for (int i = 0; i < kPlayers; ++i) owners.push_back(SignedIn("crowd" + std::to_string(i)));
  // One slot per player, written only by that player's thread and read after the join, so no lock
  // is needed.
  std::vector<long long> paid(kPlayers, 0), withdrawn(kPlayers, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    threads.emplace_back([&, i] {
      const auto p = static_cast<std::size_t>(i);
      auto onA = As(*owners[p], *a);
      auto onB = As(*owners[p], *b);
      for (int round = 0; round < 6; ++round) {
        // Each step on the other process than the last.
        if (Granted(round % 2 == 0 ? *onA : *onB, Stid("20"))) paid[p] += 1040;
        // The withdrawal goes to the process that did not make the grant, and the next round swaps
        // them, so each step must see what the other process has just written. Each round adds
        // 1040 and takes at most 1000.
        auto& other = round % 2 == 0 ? *onB : *onA;
        if (other.Get("/account/withdraw/create", {{"withdrawCode", "t1"}}).Code() == 6000) {
          ++withdrawn[p];
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  auto storage = OpenStorage();
  for (int i = 0; i < kPlayers; ++i) {
    const auto p = static_cast<std::size_t>(i);
    const auto audit = storage->Audit(UserId(*owners[p]));
    EXPECT_EQ(paid[p], 6 * 1040) << "player " << i;
    EXPECT_EQ(audit.withdrawals, withdrawn[p]);
    // Withdrawals are counted rather than required, so the balance is checked against what was
    // answered: six grants and six withdrawals would leave 6240 - 6000 = 240.
    EXPECT_EQ(audit.balance, paid[p] - 1000 * withdrawn[p]);
    EXPECT_EQ(audit.balance, audit.ledgerCoins);
    EXPECT_EQ(audit.frozen, audit.ledgerFrozen);
  }
}

TEST_F(MultiProcessTest, AProcessKilledInTheMiddleOfALoadLosesNothingAcknowledged) {
  auto doomed = StartProcess();
  ASSERT_TRUE(doomed->Started());
  constexpr int kPlayers = 8;
  // Holds a lower and an upper bound for what the database may contain after the kill: what was
  // acknowledged and what was sent. Each is written by the player's own thread and read by the
  // test after the join.
  struct Player {
    std::unique_ptr<ServiceClient> client;
    long long id = 0;
    int savedDocument = 0;      // the last document acknowledged
    int sentDocument = 0;       // the last one sent
    long long paidCoupons = 0;  // paid and held back, of the grants acknowledged
    long long sentCoupons = 0;  // the same with the grant in flight
    std::optional<ServiceClient::Prepared> answered;  // a signed request acknowledged
  };
  std::vector<Player> players(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    auto& p = players[static_cast<std::size_t>(i)];
    auto owner = SignedIn("steady" + std::to_string(i));
    p.id = UserId(*owner);
    p.client = As(*owner, *doomed);
  }
  std::atomic<int> acknowledged{0};
  std::vector<std::thread> threads;
  for (auto& p : players) {
    threads.emplace_back([&] {
      try {
        while (true) {
          const int n = p.sentDocument + 1;
          // Recorded before the request leaves, so a kill between sending and answering still
          // leaves the upper bound covering this document.
          p.sentDocument = n;
          const std::string doc = R"({"userSave":{"saves":)" + std::to_string(n) + "}}";
          if (p.client->PostForm("/user/content/update", {{"content2", doc}}).Code() == 6000) {
            p.savedDocument = n;
            ++acknowledged;
          }
          // Raised before the grant and lowered again only on a refusal. If the call throws, it
          // stays raised: with three grants acknowledged and a fourth in flight, the bounds are
          // 3900 and 5200.
          p.sentCoupons += 1300;
          if (Granted(*p.client, Stid("20"))) {
            p.paidCoupons += 1300;
            ++acknowledged;
          } else {
            p.sentCoupons -= 1300;
          }
          // Signed separately from sending so that the exact request can be kept and sent again to
          // the successor.
          auto read = p.client->Sign("/account/info", {}, {});
          if (p.client->Raw("GET", read.pathAndQuery, read.headers).Code() == 6000) {
            p.answered = read;
          }
        }
      } catch (const std::exception&) {
        // The process is gone: this player stops.
      }
    });
  }
  // Waits for 400 acknowledged writes so that the kill falls in a running load and not before it.
  ASSERT_TRUE(WaitFor([&] { return acknowledged.load() >= 400; }, std::chrono::seconds(60)));
  doomed->Kill();
  // The threads loop until a call throws, so the kill is what lets them end. The catch matters
  // too: an exception leaving a thread would end the whole test program.
  for (auto& t : threads) t.join();

  auto successor = StartProcess();
  ASSERT_TRUE(successor->Started());
  auto storage = OpenStorage();
  for (auto& p : players) {
    // The credentials came from before the kill, so this also needs the sessions to have outlived
    // the process.
    auto c = As(*p.client, *successor);
    // The document in flight at the kill may or may not have landed; every acknowledged one did.
    const std::string stored = c->Get("/user/content/info").Records()["content2"];
    const int saves = nlohmann::json::parse(stored)["userSave"]["saves"];
    EXPECT_GE(saves, p.savedDocument);
    EXPECT_LE(saves, p.sentDocument);
    const auto audit = storage->Audit(p.id);
    // Balance and held-back part are added because the bounds count whole packets of 1300, and no
    // player withdraws here.
    EXPECT_GE(audit.balance + audit.frozen, p.paidCoupons);
    EXPECT_LE(audit.balance + audit.frozen, p.sentCoupons);
    EXPECT_EQ(audit.balance, audit.ledgerCoins);
    EXPECT_EQ(audit.frozen, audit.ledgerFrozen);
    ASSERT_TRUE(p.answered.has_value());
    EXPECT_EQ(c->Raw("GET", p.answered->pathAndQuery, p.answered->headers).Code(), 4004)
        << "a request answered before the kill is remembered after it";
  }
}

}  // namespace
}  // namespace servicestest
