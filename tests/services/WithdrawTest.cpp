// Withdrawals: tiers, conditions, limits, the captcha, the history and the notice list.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <pqxx/pqxx>
#include <thread>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

class WithdrawTest : public ServicesFixture {
 protected:
  // A player with coupons from a few video packets (80% of each is paid at once).
  std::unique_ptr<ServiceClient> Funded(const std::string& account, int packets) {
    auto client = SignedIn(account, "王小明");
    for (int i = 0; i < packets; ++i) {
      auto r =
          client->PostJson("/redPacket/drawAppoint/v2", {{"amount", "5000"}, {"stid", Stid("80")}});
      EXPECT_EQ(r.Records()["awardFlag"], true) << r.body;
    }
    return client;
  }

  // Asks for a captcha and answers it at target + offset; returns the answer text sent.
  std::string Captcha(ServiceClient& client, double offset, int expectedCode) {
    HttpResult captcha = client.Get("/user/getCaptchaValue");
    EXPECT_EQ(captcha.Records()["needCheck"], 1);
    auto text = Protocol::Unbase64(captcha.Records()["captchaValue"].get<std::string>());
    EXPECT_TRUE(text.has_value());
    double target = std::stod(text->substr(0, text->find('_')));
    EXPECT_GT(target, 0.0);
    EXPECT_LT(target, 1.0);
    std::string answer = fmt::format("1.25_3.5_{}", static_cast<float>(target + offset));
    EXPECT_EQ(client.Get("/user/checkCaptchaValue", {{"captchaValue", answer}}).Code(),
              expectedCode);
    return answer;
  }

  // On PostgreSQL: until n statements of the test's database wait for a lock.
  bool WaitForLockWaiters(int n) {
    pqxx::connection watcher(options_.database);
    return WaitFor([&] {
      return pqxx::nontransaction(watcher)
                 .exec(
                     "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                     "AND wait_event_type = 'Lock'")[0][0]
                 .as<int>() == n;
    });
  }
};

TEST_F(WithdrawTest, DictionaryListsTheTiersInOrder) {
  auto client = SignedIn("dict");
  HttpResult dict = client->Get("/account/withdraw/dictionary");
  ASSERT_EQ(dict.Code(), 6000);
  ASSERT_EQ(dict.Records().size(), settings_["withdrawTiers"].size());
  EXPECT_EQ(dict.Records()[0]["withdrawCode"], "w0030");
  EXPECT_DOUBLE_EQ(dict.Records()[0]["withdrawAmount"].get<double>(), 0.3);
  EXPECT_EQ(dict.Records()[0]["dayLimit"], 1);
}

TEST_F(WithdrawTest, CaptchaPassAllowsOneWithdrawal) {
  auto client = Funded("cap", 1);  // 4000 coupons
  EXPECT_EQ(client->Get("/account/withdraw/create", {{"withdrawCode", "w0030"}}).Code(), 7000)
      << "no captcha passed yet";
  Captcha(*client, 0.02, 4300);
  std::string answer = Captcha(*client, 0.009, 6000);
  EXPECT_EQ(client
                ->Get("/account/withdraw/create",
                      {{"withdrawCode", "w0030"}, {"captchaValue", "0_2_0.5"}})
                .Code(),
            7000)
      << "the pass belongs to the answer that was checked";
  HttpResult done = client->Get("/account/withdraw/create",
                                {{"withdrawCode", "w0030"}, {"captchaValue", answer}});
  ASSERT_EQ(done.Code(), 6000) << done.body;
  HttpResult account = client->Get("/account/info");
  EXPECT_EQ(account.Records()["coinTotal"], 1000);
  EXPECT_DOUBLE_EQ(account.Records()["cashWithdraw"].get<double>(), 0.3);

  HttpResult times = client->Get("/account/withdraw/times", {{"withdrawCode", "w0030"}});
  EXPECT_EQ(times.Records()["dayTimes"], 0) << "one a day and one in a lifetime, both used";
  answer = Captcha(*client, 0.0, 6000);
  HttpResult again = client->Get("/account/withdraw/create",
                                 {{"withdrawCode", "w0030"}, {"captchaValue", answer}});
  EXPECT_EQ(again.Code(), 7000);
  EXPECT_FALSE(again.envelope["msg"].get<std::string>().empty());
}

TEST_F(WithdrawTest, UnmetLevelConditionAnswers8009WithTheReason) {
  auto client = Funded("level", 2);
  HttpResult refused = client->Get("/account/withdraw/create", {{"withdrawCode", "w0050"}});
  ASSERT_EQ(refused.Code(), 8009) << refused.body;
  EXPECT_EQ(refused.Records()["levelError"], "再通关10关即可提现");
  now_ += 20;  // the time ten levels take at the fastest the services believe
  ASSERT_EQ(client
                ->PostForm("/user/content/update",
                           {{"content3", R"({"levelData":{"curLevel_Copy2":11}})"}})
                .Code(),
            6000);
  std::string answer = Captcha(*client, -0.005, 6000);
  EXPECT_EQ(
      client->Get("/account/withdraw/create", {{"withdrawCode", "w0050"}, {"captchaValue", answer}})
          .Code(),
      6000);
}

// The documents are kept as sent, but the tier condition reads a level that rises by at most one
// every two seconds of the server's clock, the time not used carrying over.
TEST_F(WithdrawTest, AClaimedLevelIsHeldToWhatTheClockAllows) {
  auto client = Funded("cheater", 2);
  const std::string claim = R"({"userSave":{"curLevel":1000}})";
  auto store = [&] {
    ASSERT_EQ(client->PostForm("/user/content/update", {{"content1", claim}}).Code(), 6000);
  };
  auto levelError = [&](const char* tier) {
    HttpResult r = client->Get("/account/withdraw/create", {{"withdrawCode", tier}});
    return r.Code() == 8009 ? r.Records()["levelError"].get<std::string>() : r.body;
  };
  store();
  EXPECT_EQ(levelError("w5000"), "再通关200关即可提现");
  EXPECT_EQ(client->Get("/user/content/info").Records()["content1"], claim) << "kept as sent";
  now_ += 9;  // four levels and a second to spare
  store();
  EXPECT_EQ(levelError("w0050"), "再通关6关即可提现");
  now_ += 1;
  store();
  EXPECT_EQ(levelError("w0050"), "再通关5关即可提现");
  now_ += 10;
  store();
  std::string answer = Captcha(*client, 0.0, 6000);
  EXPECT_EQ(
      client->Get("/account/withdraw/create", {{"withdrawCode", "w0050"}, {"captchaValue", answer}})
          .Code(),
      6000)
      << "ten levels passed after twenty seconds";
  EXPECT_EQ(levelError("w5000"), "再通关190关即可提现");
}

// A save whose level changed under it (another save of the player came first) weighs its claim
// again against the level that one left, so no two saves together raise it faster than the clock.
TEST_F(WithdrawTest, ASaveMeetingAnothersLevelWeighsItsClaimAgain) {
  if (options_.database.empty()) GTEST_SKIP() << "a PostgreSQL row lock";
  auto client = SignedIn("racer");
  const std::string id = client->Get("/user/info").Records()["invitationCode"];
  now_ += 4;  // two levels' time since the player was made
  pqxx::connection other(options_.database);
  pqxx::work first(other);
  first.exec_params("UPDATE users SET plausible_level = 5, plausible_since_ms = $1 WHERE id = $2",
                    now_.load() * 1000, std::stoll(id));
  std::thread save([&] {
    EXPECT_EQ(
        client->PostForm("/user/content/update", {{"content1", R"({"userSave":{"curLevel":7}})"}})
            .Code(),
        6000);
  });
  EXPECT_TRUE(WaitForLockWaiters(1)) << "the save waits for the row";
  first.commit();
  save.join();
  EXPECT_EQ(OpenStorage()->Level(std::stoll(id)).level, 5) << "no time left for a level past 5";
}

TEST_F(WithdrawTest, RefusalsLeaveTheBalance) {
  auto client = SignedIn("poor");
  ASSERT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", "1000"}}).Code(), 6000);
  std::string answer = Captcha(*client, 0.0, 6000);
  HttpResult r = client->Get("/account/withdraw/create",
                             {{"withdrawCode", "w0030"}, {"captchaValue", answer}});
  EXPECT_EQ(r.Code(), 7000);
  EXPECT_EQ(r.envelope["msg"], "余额不足,无法提现!");
  EXPECT_EQ(client->Get("/account/withdraw/create", {{"withdrawCode", "nope"}}).Code(), 7000);
  EXPECT_EQ(client->Get("/account/info").Records()["coinTotal"], 800);
  EXPECT_EQ(
      client->Get("/account/withdraw/list", {{"page", "1"}, {"size", "5"}}).Records()["total"], 0);
}

// Two withdrawals sent at once with one captcha pass, both held up behind another holder of the
// player's row: the one that gets the row second reads what the first did, so one pays. (On
// PostgreSQL a statement that waited for a row lock reads every other table as it was before
// the wait: the counts and the pass must be read after the lock, not with it.)
TEST_F(WithdrawTest, TwoWithdrawalsWithOnePassHeldBehindThePlayersRowPayOnce) {
  if (options_.database.empty()) GTEST_SKIP() << "a PostgreSQL row lock";
  auto client = Funded("twice", 2);  // 8000 coupons: two withdrawals' worth
  const std::string answer = Captcha(*client, 0.0, 6000);
  const std::string id = client->Get("/user/info").Records()["invitationCode"];
  pqxx::connection holder(options_.database);
  pqxx::work held(holder);
  held.exec_params("SELECT 1 FROM users WHERE id = $1 FOR UPDATE", std::stoll(id));
  std::vector<int> codes(2);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    threads.emplace_back([&, i] {
      auto c = NewClient();
      c->SetCredentials(client->Token(), client->Key());
      codes[i] =
          c->Get("/account/withdraw/create", {{"withdrawCode", "w0030"}, {"captchaValue", answer}})
              .Code();
    });
  }
  EXPECT_TRUE(WaitForLockWaiters(2)) << "both withdrawals wait for the row";
  held.commit();
  for (auto& t : threads) t.join();
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{6000, 7000}));
  EXPECT_EQ(client->Get("/account/info").Records()["coinTotal"], 5000);
}

class UnlimitedWithdrawTest : public WithdrawTest {
 protected:
  void EditSettings(nlohmann::json& s) override { OneUnlimitedTier(s, "small"); }
};

TEST_F(UnlimitedWithdrawTest, HistoryPagesNewestFirstAndNoticesMaskNames) {
  auto client = Funded("history", 1);  // 4000 coupons: four withdrawals of 1000
  HttpResult captcha = client->Get("/user/getCaptchaValue");
  EXPECT_EQ(captcha.Records()["needCheck"], 0);
  for (int i = 0; i < 5; ++i) {
    now_ += 60;
    client->Get("/account/withdraw/create", {{"withdrawCode", "small"}});
  }
  HttpResult page1 = client->Get("/account/withdraw/list", {{"page", "1"}, {"size", "3"}});
  ASSERT_EQ(page1.Code(), 6000);
  EXPECT_EQ(page1.Records()["total"], 4);
  EXPECT_EQ(page1.Records()["pages"], 2);
  EXPECT_EQ(page1.Records()["records"].size(), 3u);
  EXPECT_GT(page1.Records()["records"][0]["dateTimes"].get<std::string>(),
            page1.Records()["records"][1]["dateTimes"].get<std::string>());
  HttpResult page2 = client->Get("/account/withdraw/list", {{"page", "2"}, {"size", "3"}});
  EXPECT_EQ(page2.Records()["records"].size(), 1u);
  EXPECT_EQ(client->Get("/account/withdraw/list", {{"page", "0"}}).Code(), 4000);
  EXPECT_EQ(
      client->Get("/account/withdraw/times", {{"withdrawCode", "small"}}).Records()["dayTimes"],
      99);

  HttpResult notices = client->Get("/account/withdraw/playList");
  ASSERT_EQ(notices.Records().size(), 4u);
  EXPECT_EQ(notices.Records()[0]["userName"], "王**");
  EXPECT_DOUBLE_EQ(notices.Records()[0]["cashAmount"].get<double>(), 0.1);
}

}  // namespace
}  // namespace servicestest
