// The WeChat service and the ad network of the stand-in set: what a device gets from them, and
// what a player holding only the game's own settings can no longer forge.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

// Secrets the game's settings carried before the services had their own; anyone has them.
constexpr const char* kShippedAdSecret = "c35931903f75711f5579f2818bebb3d7";
// Used below only to sign a login code that the service must refuse.
constexpr const char* kShippedWechatSecret = "6dc4bee75157fe90e3d4b503557c7507";

// Plays the device's side of two services: it watches a video to get a verification id, and
// authorizes an account to get a login code. Both results are then spent on the game's own API, so
// the tests cover the whole path from the outside service to the grant or the session.
class OutsideServicesTest : public ServicesFixture {
 protected:
  // The eCPM range starts and ends at 50, so the price is the same for every impression and the
  // tests can expect exact text in the id.
  void EditSettings(nlohmann::json& s) override {
    s["adNetwork"] = {{"minWatchSeconds", 15}, {"ecpm", {{{"min", 50}, {"max", 50}}}}};
  }
  // Sends plain JSON from a new client without login or signature, since a device calls these
  // services before it has a session.
  HttpResult Post(const std::string& path, const nlohmann::json& body) {
    return NewClient()->Raw("POST", path, {"Content-Type: application/json"}, body.dump());
  }
  HttpResult Authorize(const nlohmann::json& body) { return Post("/wechat/authorize", body); }
  // Logs in with the code and returns the invitation code as the player's identity, or an empty
  // string if the login is refused. Two codes belong to one account when both give the same
  // result.
  std::string PlayerOf(const std::string& code) {
    auto client = NewClient();
    if (client->Login(code).Code() != 6000) return "";
    return client->Get("/user/info").Records()["invitationCode"];
  }
};

TEST_F(OutsideServicesTest, TheAdNetworkSignsAServedVideoOnceAndOnlyAfterItsLength) {
  HttpResult served = Post("/adnetwork/impression", {{"adUnitId", "b61f0a7c2e9d01"}});
  ASSERT_EQ(served.Code(), 6000) << served.body;
  EXPECT_EQ(served.Records()["ecpm"], "50") << "priced by the network";
  const std::string impression = served.Records()["impressionId"];

  // Fourteen seconds fail and exactly fifteen succeed, so the limit is inclusive. The early
  // attempt must not use up the impression, or the second call would fail as well.
  now_ += 14;
  EXPECT_EQ(Post("/adnetwork/complete", {{"impressionId", impression}}).Code(), 4601)
      << "fourteen seconds of a fifteen-second video";
  now_ += 1;
  HttpResult done = Post("/adnetwork/complete", {{"impressionId", impression}});
  ASSERT_EQ(done.Code(), 6000) << done.body;
  const std::string stid = done.Records()["verificationId"];
  // The id carries the ad unit and the network's price in readable form; the signature is what
  // ties them together.
  EXPECT_EQ(stid.rfind("rv1:b61f0a7c2e9d01:50:", 0), 0u) << stid;
  EXPECT_EQ(Post("/adnetwork/complete", {{"impressionId", impression}}).Code(), 4602);

  struct Case {
    const char* path;
    nlohmann::json body;
    int code;
  };
  // A well-formed id that was never served gives 4600, while a malformed id, a unit name with a
  // space and a body that is not an object give 4000.
  for (const Case& c : {Case{"/adnetwork/complete", {{"impressionId", std::string(32, 'f')}}, 4600},
                        Case{"/adnetwork/complete", {{"impressionId", "x"}}, 4000},
                        Case{"/adnetwork/impression", {{"adUnitId", "bad unit"}}, 4000},
                        Case{"/adnetwork/impression", nlohmann::json::array(), 4000}}) {
    EXPECT_EQ(Post(c.path, c.body).Code(), c.code) << c.body.dump();
  }

  // The id pays what its eCPM allows, once.
  auto player = SignedIn("viewer");
  auto grant = player->PostJson("/redPacket/drawAppoint/v2", {{"amount", "1625"}, {"stid", stid}});
  EXPECT_EQ(grant.Records()["awardFlag"], true) << grant.body;
  auto again = player->PostJson("/redPacket/drawAppoint/v2", {{"amount", "1625"}, {"stid", stid}});
  EXPECT_EQ(again.Records()["awardFlag"], false);
}

TEST_F(OutsideServicesTest, AVerificationIdMintedOnTheDeviceIsRefused) {
  auto player = SignedIn("minter");
  // Everything in this id is in the right form and its time is current; only the signing secret is
  // wrong. That leaves the signature as the reason for the refusal.
  const std::string minted =
      Protocol::Stid(kShippedAdSecret, "b61f0a7c2e9d01", "999999", now_.load());
  HttpResult r =
      player->PostJson("/redPacket/drawAppoint/v2", {{"amount", "5199996"}, {"stid", minted}});
  // Refusals of this kind still answer 6000, so the flag and the zero amount must be checked as
  // well.
  EXPECT_EQ(r.Code(), 6000) << r.body;
  EXPECT_EQ(r.Records()["awardFlag"], false);
  EXPECT_EQ(r.Records()["coinAmount"], 0);

  // Nor can a real id be raised to another eCPM.
  const std::string impression =
      Post("/adnetwork/impression", {{"adUnitId", "u1"}}).Records()["impressionId"];
  now_ += 15;
  std::string stid =
      Post("/adnetwork/complete", {{"impressionId", impression}}).Records()["verificationId"];
  // The colons keep the search on the price field and away from a 50 elsewhere in the id. The
  // signature still covers 50, so the raised price must not be paid.
  stid.replace(stid.find(":50:"), 4, ":99999:");
  r = player->PostJson("/redPacket/drawAppoint/v2", {{"amount", "600000"}, {"stid", stid}});
  EXPECT_EQ(r.Records()["awardFlag"], false);
  // One read covers both attempts: neither the minted nor the altered id added a coupon.
  EXPECT_EQ(player->Get("/account/info").Records()["coinTotal"], 0);
}

TEST_F(OutsideServicesTest, KnowingAnAccountsNameIsNotEnoughToSignInAsIt) {
  HttpResult first = Authorize({{"account", "alice"}, {"nickname", "爱丽丝"}});
  ASSERT_EQ(first.Code(), 6000) << first.body;
  // Only the first authorization of an account returns this secret, and later ones for the same
  // name must present it.
  const std::string secret = first.Records()["installSecret"];
  EXPECT_EQ(secret.size(), 64u);
  const std::string alice = PlayerOf(first.Records()["code"]);
  ASSERT_FALSE(alice.empty());

  EXPECT_EQ(Authorize({{"account", "alice"}}).Code(), 4103) << "another install, no secret";
  // A wrong secret of the right length gets the same 4103 as none at all, so it is compared and
  // not just checked for form.
  EXPECT_EQ(Authorize({{"account", "alice"}, {"installSecret", std::string(64, '0')}}).Code(),
            4103);
  // Goes past the authorize step and straight to login with a self-made code for an existing
  // account. The login must check the signature against the service's own secret.
  EXPECT_EQ(NewClient()
                ->Login(Protocol::WechatCode(kShippedWechatSecret, "alice", "", now_.load()))
                .Code(),
            4100)
      << "a code made with the secret the game once shipped";

  HttpResult again = Authorize({{"account", "alice"}, {"installSecret", secret}});
  ASSERT_EQ(again.Code(), 6000);
  // The secret is not repeated even to a caller who has just proved to hold it, so an install that
  // loses it cannot get it back this way.
  EXPECT_FALSE(again.Records().contains("installSecret")) << "issued once";
  EXPECT_EQ(PlayerOf(again.Records()["code"]), alice) << "the install that holds the secret";

  // A first authorization without a name gets an account of its own.
  HttpResult fresh = Authorize({{"nickname", "新玩家"}});
  ASSERT_EQ(fresh.Code(), 6000);
  EXPECT_NE(fresh.Records()["account"], "alice");
  EXPECT_NE(PlayerOf(fresh.Records()["code"]), alice);
  // Values of the wrong form: a dot in the account, a nickname of 65 characters, a secret that is
  // too short, and a number where text is expected. They give 4000, apart from the 4103 of a
  // well-formed request that lacks the right secret.
  for (const nlohmann::json& bad :
       {nlohmann::json{{"account", "bad.name"}}, nlohmann::json{{"nickname", std::string(65, 'n')}},
        nlohmann::json{{"installSecret", "abc"}}, nlohmann::json{{"account", 7}}}) {
    EXPECT_EQ(Authorize(bad).Code(), 4000) << bad.dump();
  }
}

}  // namespace
}  // namespace servicestest
