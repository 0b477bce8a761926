// Red packets, the piggy bank and the stored documents, seen through the API.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

using EconomyTest = ServicesFixture;

// Reads the spendable balance through the API, so a test sees what a player would see. Held-back
// coupons are not part of it: after the 1000 packet below it is 800, not 1000.
long long Coins(ServiceClient& c) {
  return c.Get("/account/info").Records()["coinTotal"].get<long long>();
}

// The packet is split 80 to 20: 1000 gives 800 to spend and 200 held back. The money value covers
// the spendable part alone, 800 coupons being 0.08, so 10000 coupons make 1.
TEST_F(EconomyTest, FreeFirstPacketIsSplitAndGrantedOnce) {
  auto client = SignedIn("p1");
  HttpResult first = client->Get("/redPacket/drawAppoint", {{"amount", "1000"}});
  ASSERT_EQ(first.Code(), 6000) << first.body;
  EXPECT_EQ(first.Records()["coinAmount"], 800);
  EXPECT_EQ(first.Records()["coinFreeze"], 200) << "20% is held back for the piggy bank";
  EXPECT_DOUBLE_EQ(first.Records()["coinAmountRmb"].get<double>(), 0.08);

  // The same request again, freshly signed, is refused because the free packet is spent, and the
  // account read next shows that the refusal added nothing to either part.
  EXPECT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", "1000"}}).Code(), 4201);
  HttpResult account = client->Get("/account/info");
  EXPECT_EQ(account.Records()["coinTotal"], 800);
  EXPECT_EQ(account.Records()["coinFreezeToday"], 200.0);
  EXPECT_DOUBLE_EQ(account.Records()["cashWithdrawAvailable"].get<double>(), 0.08);
}

TEST_F(EconomyTest, FirstPacketAmountsOutsideTheRangeAreRefused) {
  auto client = SignedIn("p2");
  // Zero, a negative, text, one above 10000, a non-number that parses as a double, an overflowing
  // exponent and an empty value must all give the same code, so a parser that merely accepts any
  // double would fail here.
  for (const char* amount : {"0", "-5", "abc", "10001", "nan", "1e400", ""}) {
    EXPECT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", amount}}).Code(), 4200) << amount;
  }
  EXPECT_EQ(client->Get("/redPacket/drawAppoint").Code(), 4200);
  EXPECT_EQ(Coins(*client), 0);
  // A fraction is accepted, so the refusals above are about range and form, not about the amount
  // being whole. It must come last, since success uses up the one free packet.
  EXPECT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", "312.9"}}).Code(), 6000)
      << "the refusals did not use up the free packet";
}

TEST_F(EconomyTest, VideoPacketNeedsAFreshSignedVerificationIdUsedOnce) {
  auto client = SignedIn("p3");
  std::string stid = Stid("10.00");
  nlohmann::json body = {{"amount", "312"}, {"stid", stid}};
  HttpResult granted = client->PostJson("/redPacket/drawAppoint/v2", body);
  ASSERT_EQ(granted.Code(), 6000) << granted.body;
  EXPECT_TRUE(granted.Records()["awardFlag"].get<bool>());
  // 20% of 312 is 62.4, which is not whole, so the test fixes the sum of the two parts and leaves
  // the rounding open: no coupon may appear or vanish in the split.
  EXPECT_EQ(granted.Records()["coinAmount"].get<long long>() +
                granted.Records()["coinFreeze"].get<long long>(),
            312);

  struct Case {
    const char* name;
    std::string stid;
    const char* amount;
  };
  const std::string secret = Secret("adVerificationSecret");
  // Each entry differs from the granted request in one respect, so a wrongly paid case names the
  // check that failed. The first reuses the id spent above; the expired one carries a valid
  // signature but is 3700 seconds old.
  const std::vector<Case> refused = {
      {"used before", stid, "312"},
      {"forged", Protocol::Stid("guessed", "reward_unit_1", "10.00", now_.load()), "312"},
      {"expired", Protocol::Stid(secret, "reward_unit_1", "10.00", now_.load() - 3700), "312"},
      {"more than the eCPM pays", Stid("10.00"), "700"},
      {"tampered eCPM",
       [&] {
         // Swaps in an eCPM of equal length and leaves the rest of the id alone, so the signature
         // still belongs to 10.00. If the text were not found, replace would throw instead of
         // testing an unchanged id.
         std::string s = Stid("10.00");
         return s.replace(s.find("10.00"), 5, "99.00");
       }(),
       "312"},
      {"not a verification id", "hello", "312"},
  };
  for (const auto& c : refused) {
    HttpResult r =
        client->PostJson("/redPacket/drawAppoint/v2", {{"amount", c.amount}, {"stid", c.stid}});
    // A refused video packet still answers 6000 and only awardFlag tells it from a paid one. The
    // default of true makes a missing flag fail the test rather than pass as a refusal.
    EXPECT_EQ(r.Code(), 6000) << c.name;
    EXPECT_FALSE(r.Records().value("awardFlag", true)) << c.name;
  }
  EXPECT_EQ(Coins(*client), granted.Records()["coinAmount"].get<long long>());
}

TEST_F(EconomyTest, HeldBackCouponsMoveToYesterdayAndAreTakenOnce) {
  auto client = SignedIn("p4");
  ASSERT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", "1000"}}).Code(), 6000);
  EXPECT_EQ(client->Get("/account/yesterdayCoin/take").Code(), 4400)
      << "today's coupons wait a day";

  // Moves the fixture's clock, not real time, by one full day, which turns today's 200 into
  // yesterday's.
  now_ += 86400;
  HttpResult next = client->Get("/account/info");
  EXPECT_EQ(next.Records()["coinFreezeYesterday"], 200.0);
  EXPECT_EQ(next.Records()["coinFreezeToday"], 0.0);
  // A packet on the new day is held back for the day after.
  ASSERT_EQ(client->PostJson("/redPacket/drawAppoint/v2", {{"amount", "100"}, {"stid", Stid("5")}})
                .Records()["awardFlag"],
            true);

  HttpResult take = client->Get("/account/yesterdayCoin/take");
  ASSERT_EQ(take.Code(), 6000) << take.body;
  EXPECT_EQ(take.Records()["coinAmount"], 200);
  HttpResult after = client->Get("/account/info");
  // 800 from the first packet, 80 as the spendable part of the new 100, and 200 taken over from
  // yesterday make 1080. The 20 held back from the new packet must stay out of both the take and
  // the total.
  EXPECT_EQ(after.Records()["coinTotal"], 800 + 80 + 200);
  EXPECT_EQ(after.Records()["coinFreezeYesterday"], 0.0);
  EXPECT_EQ(after.Records()["coinFreezeToday"], 20.0);
  EXPECT_EQ(client->Get("/account/yesterdayCoin/take").Code(), 4400);
}

TEST_F(EconomyTest, DocumentsArePerPlayerAndBadOnesAreNotStored) {
  auto alice = SignedIn("docs-a");
  auto bob = SignedIn("docs-b");
  ASSERT_EQ(
      alice->PostForm("/user/content/update", {{"content1", R"({"userSave":{"curLevel":7}})"}})
          .Code(),
      6000);
  ASSERT_EQ(alice
                ->PostForm("/user/content/update",
                           {{"content3", R"({"levelData":{"curLevel_Copy2":7}})"}})
                .Code(),
            6000);

  // Text that is not JSON, two field names that are not document slots, and an update with no
  // field at all. The first aims at content1, which already holds a document, so the read below
  // also proves that a refused update leaves the old one in place.
  for (const Fields& bad : std::vector<Fields>{
           {{"content1", "{not json"}}, {{"content9", "{}"}}, {{"userId", "{}"}}, {}}) {
    EXPECT_EQ(alice->PostForm("/user/content/update", bad).Code(), 4000);
  }
  // The text is not JSON either, yet the answer is 4130 and not 4000: size is decided before the
  // content is looked at.
  HttpResult tooLarge =
      alice->PostForm("/user/content/update", {{"content1", std::string(9000, 'x')}});
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.Code(), 4130);
  HttpResult mine = alice->Get("/user/content/info");
  // The document comes back character for character as it was sent, and slots never written read
  // as empty strings rather than being absent.
  EXPECT_EQ(mine.Records()["content1"], R"({"userSave":{"curLevel":7}})");
  EXPECT_EQ(mine.Records()["content2"], "");
  EXPECT_EQ(mine.Records()["content8"], "");
  EXPECT_EQ(bob->Get("/user/content/info").Records()["content1"], "") << "bob never sees alice's";
}

}  // namespace
}  // namespace servicestest
