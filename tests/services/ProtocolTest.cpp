// The request protocol from the outside: login with tk/st, signed requests accepted and
// refused, stale and replayed requests, percent-encoded values.
#include <gtest/gtest.h>

#include <set>

#include "ServicesFixture.h"
#include "services/ApiRouter.h"

namespace servicestest {
namespace {

class ProtocolTest : public ServicesFixture {
 protected:
  // The 299 and 301 second offsets in the tests below are written out and do not follow this
  // constant; only the restart test moves the clock by it.
  static long long ApiWindow() { return services::ApiRouter::kWindowSeconds; }
  // Requests the replay memory keeps in the database.
  long long ReplayEntries() { return OpenStorage()->RememberedRequests(); }
};

TEST_F(ProtocolTest, LoginGivesCredentialsThatSignRequests) {
  auto client = NewClient();
  HttpResult login = client->Login(Code("alice", "爱丽丝"));
  ASSERT_EQ(login.Code(), 6000) << login.body;
  EXPECT_FALSE(login.Header("tk").empty());
  EXPECT_FALSE(login.Header("date").empty());

  HttpResult account = client->Get("/account/info");
  ASSERT_EQ(account.Code(), 6000) << account.body;
  EXPECT_EQ(account.Records()["coinTotal"], 0);
  EXPECT_FALSE(account.Header("date").empty());

  HttpResult info = client->Get("/user/info");
  ASSERT_EQ(info.Code(), 6000);
  EXPECT_EQ(info.Records()["nickname"], "爱丽丝");
  // The code arrives as a JSON string, so a value that is not a number makes stoll throw and fails
  // the test.
  EXPECT_GE(std::stoll(info.Records()["invitationCode"].get<std::string>()), 2);
  EXPECT_EQ(info.Records()["openId"].get<std::string>().size(), 28u);
}

TEST_F(ProtocolTest, EverySelectorDecodesToTheIssuedKey) {
  std::set<char> seen;
  // The server picks the selector, so the test logs in with a new account each round until three
  // different ones have come up. The 200 rounds only bound the loop if one never appears.
  for (int i = 0; i < 200 && seen.size() < 3; ++i) {
    auto client = NewClient();
    HttpResult login = client->Login(Code("selector" + std::to_string(i)));
    ASSERT_EQ(login.Code(), 6000);
    char selector = 0;
    // Login has already decoded the same header into the client's key; this second decoding is
    // there to learn which selector was used.
    auto key = Protocol::KeyFromSt(login.Header("st"), orders_, &selector);
    ASSERT_TRUE(key.has_value()) << login.Header("st");
    seen.insert(selector);
    // The key decoded with this selector's order is the one the server checks against.
    EXPECT_EQ(client->Get("/account/info").Code(), 6000) << "selector " << selector;
  }
  EXPECT_EQ(seen, (std::set<char>{'a', 'b', 'c'}));
}

TEST_F(ProtocolTest, SameAccountKeepsItsPlayerAndOthersGetTheirOwn) {
  // value() throws on anything but an object, so an answer without records ends the test instead
  // of comparing as an empty id.
  auto id = [](ServiceClient& c) {
    return c.Get("/user/info").Records().value("invitationCode", "");
  };
  auto first = SignedIn("bob");
  // Read before bob logs in again, because that login ends the token this request needs.
  const std::string firstId = id(*first);
  auto again = SignedIn("bob");
  auto other = SignedIn("carol");
  EXPECT_EQ(id(*again), firstId) << "a new login replaces the old session but keeps the player";
  EXPECT_NE(id(*other), firstId);
  EXPECT_EQ(first->Get("/account/info").Code(), 4001) << "the old token ends with the new login";
}

TEST_F(ProtocolTest, WechatCodesWorkOnceAndOnlyWhenSignedAndFresh) {
  auto client = NewClient();
  std::string code = Code("dave");
  EXPECT_EQ(client->Login(code).Code(), 6000);
  EXPECT_EQ(client->Login(code).Code(), 4100) << "a code is spent by its first use";

  // Has the right form and a current time, so the signature is the only thing wrong with it. The
  // next code is the reverse: rightly signed, but 400 seconds old.
  std::string forged = Protocol::WechatCode("not-the-secret", "dave", "", now_.load());
  EXPECT_EQ(client->Login(forged).Code(), 4100);
  std::string old = Protocol::WechatCode(Secret("wechatCodeSecret"), "dave", "", now_.load() - 400);
  EXPECT_EQ(client->Login(old).Code(), 4100);
  // An empty code is answered with 4000, apart from the 4100 of a code that was given but fails
  // its check.
  EXPECT_EQ(client->Login("").Code(), 4000);
}

// One way to spoil a request. The signing options spoil it while it is being signed; tamperValue
// changes the address afterwards, so the signature no longer fits what is sent.
struct Refusal {
  const char* name;
  int expectedCode;
  Signing signing;
  bool tamperValue;
};

TEST_F(ProtocolTest, RefusedRequestsChangeNothing) {
  auto client = SignedIn("erin");
  const long long now = now_.load();
  // Each row has a single fault, so the expected code names the check that refused it. A new row
  // should keep to that, or the result depends on the order of the server's checks.
  const std::vector<Refusal> cases = {
      {"wrong key", 4002, {.keyOverride = std::string("d3Jvbmc=")}, false},
      {"no token", 4001, {.sendToken = false}, false},
      {"value changed after signing", 4002, {}, true},
      {"five minutes and a second old", 4003, {.timestamp = now - 301}, false},
      {"five minutes and a second ahead", 4003, {.timestamp = now + 301}, false},
  };
  for (const auto& c : cases) {
    // Sign draws a new nonce for each row, so none of them can be refused as a replay of the one
    // before.
    auto prepared = client->Sign("/redPacket/drawAppoint", {{"amount", "1000"}}, c.signing);
    // The signature is already in the headers and stays that of amount=1000, while the address now
    // asks for 9999.
    if (c.tamperValue) prepared.pathAndQuery.replace(prepared.pathAndQuery.find("1000"), 4, "9999");
    HttpResult r = client->Raw("GET", prepared.pathAndQuery, prepared.headers);
    EXPECT_EQ(r.Code(), c.expectedCode) << c.name << ": " << r.body;
  }
  // One accepted draw of 1000 would leave 800 coins, as the replay test below shows, so zero means
  // that none of the rows was carried out.
  EXPECT_EQ(client->Get("/account/info").Records()["coinTotal"], 0);

  ServiceClient stranger(server_->BaseUrl(), settings_["packageId"], orders_,
                         [this] { return now_.load(); });
  // Erin's real key goes with a made-up token, so the signature is computed as for a good request
  // and only the token can be the reason for 4001.
  stranger.SetCredentials("0123456789abcdef", client->Key());
  EXPECT_EQ(stranger.Get("/account/info").Code(), 4001) << "an unknown token";
}

TEST_F(ProtocolTest, TimestampsInsideTheWindowAreAccepted) {
  auto client = SignedIn("frank");
  const long long now = now_.load();
  // With the 301 second rows above, these two requests enclose the limit from both sides, in the
  // past and in the future.
  EXPECT_EQ(client->Get("/account/info", {}, {.timestamp = now - 299}).Code(), 6000);
  EXPECT_EQ(client->Get("/account/info", {}, {.timestamp = now + 299}).Code(), 6000);
}

TEST_F(ProtocolTest, ReplayedRequestIsRefusedAndGrantsOnce) {
  auto client = SignedIn("grace");
  // Signed once and sent twice, so timestamp, nonce and signature are identical. Two calls of Get
  // would draw two nonces and count as two requests.
  auto prepared = client->Sign("/redPacket/drawAppoint", {{"amount", "1000"}}, {});
  HttpResult first = client->Raw("GET", prepared.pathAndQuery, prepared.headers);
  HttpResult replay = client->Raw("GET", prepared.pathAndQuery, prepared.headers);
  EXPECT_EQ(first.Code(), 6000) << first.body;
  EXPECT_EQ(replay.Code(), 4004) << replay.body;
  EXPECT_EQ(client->Get("/account/info").Records()["coinTotal"], 800);
}

TEST_F(ProtocolTest, ARequestCapturedBeforeARestartIsRefusedAfterIt) {
  auto client = SignedIn("ivan");
  auto prepared = client->Sign("/redPacket/drawAppoint", {{"amount", "1000"}}, {});
  ASSERT_EQ(client->Raw("GET", prepared.pathAndQuery, prepared.headers).Code(), 6000);
  // The clock is not moved here, so the timestamp is still good and 4004 has to come from what the
  // database kept.
  Restart();
  HttpResult replay = client->Raw("GET", prepared.pathAndQuery, prepared.headers);
  EXPECT_EQ(replay.Code(), 4004) << replay.body;
  EXPECT_EQ(client->Get("/account/info").Code(), 6000) << "the session outlives the restart";

  // Past the window the entry goes from the store; the timestamp is refused by then anyway.
  now_ += ApiWindow() + 2;
  EXPECT_EQ(client->Raw("GET", prepared.pathAndQuery, prepared.headers).Code(), 4003);
  EXPECT_EQ(client->Get("/account/info").Code(), 6000);
  // The refused request was not stored and the entries from before the clock moved are gone, which
  // leaves the account request just above.
  EXPECT_EQ(ReplayEntries(), 1) << "only the request just now is remembered";
}

TEST_F(ProtocolTest, PercentEncodedValuesAreDecodedBeforeTheSignatureCheck) {
  auto client = SignedIn("heidi");
  // Holds characters that separate or escape query fields, and some outside ASCII. The client
  // signs this raw text but sends it encoded, the space as %20 and the plus as %2B, so a check
  // against the undecoded text would answer 4002.
  const std::string awkward = "a&b=c%d+e f/中文";
  HttpResult r = client->Get("/user/saveAttrCode", {{"attrCode", awkward}});
  EXPECT_EQ(r.Code(), 6000) << r.body;
  // PostForm leaves the form out of the signature, so this part tests the decoding of the body;
  // reading content1 back shows that it arrived unchanged.
  HttpResult form = client->PostForm("/user/content/update",
                                     {{"content1", R"({"userSave":{"userUniqueID":"x&y=z+%"}})"}});
  EXPECT_EQ(form.Code(), 6000) << form.body;
  EXPECT_EQ(client->Get("/user/content/info").Records()["content1"],
            R"({"userSave":{"userUniqueID":"x&y=z+%"}})");
}

TEST_F(ProtocolTest, SignatureCoversEveryQueryFieldInSortedOrder) {
  auto client = SignedIn("ivan");
  // Sign by hand as the client does for page=1&size=10: page, pn, size, v in that order.
  const long long ts = now_.load();
  std::string text = "nonce=123456&timestamp=" + std::to_string(ts) +
                     "&page=1&pn=" + settings_["packageId"].get<std::string>() +
                     "&size=10&v=1.0.4&key=" + Protocol::Base64(client->Key());
  std::vector<std::string> headers = {"ts: " + std::to_string(ts), "nc: 123456",
                                      "sg: " + Protocol::Md5Hex(text),
                                      "Authorization: Bearer " + client->Token()};
  // The fields are sent as pn, v, page, size, an order other than the signed one, so the server
  // has to sort them before it checks.
  std::string query = "/account/withdraw/list?pn=" + settings_["packageId"].get<std::string>() +
                      "&v=1.0.4&page=1&size=10";
  EXPECT_EQ(client->Raw("GET", query, headers).Code(), 6000);
  // The same signature does not cover a changed page.
  headers[1] = "nc: 654321";
  // The added 0 turns size=10 into size=100.
  EXPECT_EQ(client->Raw("GET", query + "0", headers).Code(), 4002);
}

TEST_F(ProtocolTest, BindWechatRenewsCredentials) {
  auto client = SignedIn("judy");
  // Must be a copy: Token() returns a reference to the member that Bind overwrites, and a
  // reference would compare the new token with itself.
  const std::string oldToken = client->Token();
  HttpResult bind = client->Bind(Code("judy-phone"));
  ASSERT_EQ(bind.Code(), 6000) << bind.body;
  EXPECT_NE(client->Token(), oldToken);
  EXPECT_EQ(client->Get("/account/info").Code(), 6000);

  auto other = SignedIn("mallory");
  // The code is a new one for the same WeChat account, so the refusal is about the owner and not
  // about a spent code.
  EXPECT_EQ(other->Bind(Code("judy-phone")).Code(), 4102) << "that WeChat belongs to judy now";
}

}  // namespace
}  // namespace servicestest
