// Malformed requests, unknown paths, wrong methods and oversized bodies get an error status or
// envelope, and the services keep serving.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

using BadInputTest = ServicesFixture;

// Sends the services requests they have to refuse, then ones they have to accept, over HTTP. The
// table covers routing, query, form and body faults that need no signature to show, and the signed
// requests after it carry bad or missing parameters. One client goes through the whole first test,
// so its last call shows that the refusals left its session working. Further tests cover the ad
// uploads, the CDN's documents and a start without settings.
TEST_F(BadInputTest, RequestsThatCannotBeServedGetAnErrorEnvelope) {
  auto client = SignedIn("bad");
  struct Case {
    const char* name;
    std::string method;
    std::string target;
    std::vector<std::string> headers;
    std::string body;
    long status;
    int code;
  };
  const std::vector<Case> cases = {
      {"unknown path", "GET", "/no/such/path", {}, "", 404, 4040},
      {"path the client never calls", "GET", "/luckDraw/draw", {}, "", 404, 4040},
      {"wrong method", "DELETE", "/account/info", {}, "", 405, 4050},
      {"POST to a GET path", "POST", "/account/info", {"Content-Type: text/plain"}, "x", 405, 4050},
      {"broken escape in the query", "GET", "/account/info?pn=%zz", {}, "", 400, 4000},
      {"duplicate query field", "GET", "/account/info?pn=a&pn=b", {}, "", 400, 4000},
      {"login body that is not a form",
       "POST",
       "/login",
       {"Content-Type: application/json"},
       "{\"code\":1}",
       400,
       4000},
      {"broken escape in a form",
       "POST",
       "/login",
       {"Content-Type: application/x-www-form-urlencoded"},
       "code=%4",
       400,
       4000},
      {"oversized body",
       "POST",
       "/redPacket/drawAppoint/v2",
       {"Content-Type: application/json"},
       std::string(70000, ' '),
       413,
       4130},
      {"anti-addiction body that is not JSON",
       "POST",
       "/anti/identity/check",
       {"Content-Type: application/json"},
       "name=x",
       200,
       4000},
      {"anti-addiction JSON of the wrong shape",
       "POST",
       "/anti/identity/check",
       {"Content-Type: application/json"},
       "[1,2]",
       200,
       4000},
  };
  // HTTP status and envelope code are checked apart because they need not agree: an unknown path
  // gives 404 with 4040, but a bad anti-addiction body gives HTTP 200 with 4000 in the envelope.
  for (const auto& c : cases) {
    HttpResult r = client->Raw(c.method, c.target, c.headers, c.body);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.Code(), c.code) << c.name << ": " << r.body;
    EXPECT_FALSE(r.Header("date").empty()) << c.name;
  }
  // Signed but malformed: the JSON packet body and parameters of the wrong kind.
  EXPECT_EQ(client
                ->Raw(
                    "POST", client->Sign("/redPacket/drawAppoint/v2", {}, {}).pathAndQuery,
                    [&] {
                      // The request is signed for this path with no fields, and the content type
                      // is added to the signed headers afterwards, so the answer 4000 speaks of
                      // the cut-off JSON and not of a lacking signature.
                      auto h = client->Sign("/redPacket/drawAppoint/v2", {}, {}).headers;
                      h.push_back("Content-Type: application/json");
                      return h;
                    }(),
                    "{\"amount\":")
                .Code(),
            4000);
  EXPECT_EQ(client->Get("/user/saveEcpm", {{"ecpm", "lots"}}).Code(), 4000);
  // With no field at all there is nothing to save, which is an error too; the upload test shows
  // that a single one of ecpm, userFirstecpm or levels is enough.
  EXPECT_EQ(client->Get("/user/saveEcpm").Code(), 4000);
  // The page size has an upper bound: 100000 is refused and not cut down to the largest allowed.
  EXPECT_EQ(client->Get("/account/withdraw/list", {{"size", "100000"}}).Code(), 4000);
  // A slot id does not make a record by itself; the accepted upload in the next test also names
  // the event type, the eCPM and the advertising data.
  EXPECT_EQ(client->Get("/event/record/save", {{"adSlotId", "x"}}).Code(), 4000);
  EXPECT_EQ(client->Get("/account/info").Code(), 6000) << "still serving";
}

TEST_F(BadInputTest, UploadsOfTheAdLogicAreAccepted) {
  auto client = SignedIn("uploads");
  EXPECT_EQ(client->Get("/user/saveEcpm", {{"ecpm", "12.5"}}).Code(), 6000);
  EXPECT_EQ(client->Get("/user/saveEcpm", {{"userFirstecpm", "3.25"}}).Code(), 6000);
  EXPECT_EQ(client->Get("/user/saveEcpm", {{"levels", "12"}}).Code(), 6000);
  EXPECT_EQ(
      client->Get("/user/saveAttrCode", {{"adid", "reyun-1"}, {"attributionType", "reyun"}}).Code(),
      6000);
  EXPECT_EQ(client
                ->Get("/event/record/save", {{"eventType", "incentiveAdvertising"},
                                             {"adSlotId", "slot"},
                                             {"ecpm", "12.5"},
                                             {"incentiveAdvertisingData", "2"}})
                .Code(),
            6000);
}

TEST_F(BadInputTest, CdnServesTheDocumentsAndNothingElse) {
  auto client = NewClient();
  // The t parameter may be empty or hold a timestamp, as in the next request; the document is
  // served either way.
  HttpResult game = client->Raw("GET", "/zh_android/game.json?t=");
  EXPECT_EQ(game.status, 200);
  EXPECT_NE(game.body.find("\"suc\""), std::string::npos);
  EXPECT_FALSE(game.Header("date").empty());
  HttpResult update = client->Raw("GET", "/zh_android/update.json?t=20240101120000001");
  EXPECT_EQ(update.status, 200);
  // A CDN document is checked by its own members, state and update, and not by a service code.
  EXPECT_EQ(update.envelope["state"], "suc");
  EXPECT_TRUE(update.envelope["update"].is_string());
  // One path names an absent file, two try to climb out of the folder with an encoded and a plain
  // slash, and the last asks for the settings at the root. All have to look alike from outside:
  // 404.
  for (const char* path : {"/zh_android/missing.json", "/zh_android/..%2f..%2fsettings.json",
                           "/zh_android/../settings.json", "/settings.json"}) {
    EXPECT_EQ(client->Raw("GET", path).status, 404) << path;
  }
}

TEST(ServicesStartTest, MissingSettingsFailToStart) {
  services::ServicesOptions options;
  options.dataDir = ::testing::TempDir() + "/rp-services-nosettings";
  // Only the settings path is bad here. Constructing the server must still work, and Start reports
  // the failure by returning false.
  options.settingsFile = "/nonexistent/settings.json";
  services::ServicesServer server(options);
  EXPECT_FALSE(server.Start());
}

}  // namespace
}  // namespace servicestest
