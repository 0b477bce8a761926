// The request layer against a scripted server: what it sends, and each reply it must handle.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "support/ScriptedServer.h"
#include "support/World.h"

namespace {

using testing_support::Reply;

struct Seen {
  std::string path, query, body;
  httplib::Headers headers;
  std::map<std::string, std::string> params;
};

// The request layer and the legacy record it reads and writes, against a peer each test scripts.
class CWebRequestTest : public ::testing::Test, public testing_support::World {
 protected:
  // The services are named one by one and UIMain is not among them, so the test that expects a
  // toast builds its own.
  CWebRequestTest()
      : World(testing_support::WorldOptions().CaptureLog().Services(
            testing_support::kDB | testing_support::kCAnalytics | testing_support::kCWebRequest |
            testing_support::kXMLRoot | testing_support::kNetworkManager)) {}
  // The check sits here because gtest's ASSERT macros return from the function and cannot be used
  // in a constructor. A failure here also keeps the test body from running on a null record.
  void SetUp() override { ASSERT_NE(UserData::inst, nullptr); }
  // The peer stops serving first: a handler still running must not outlive what it writes.
  void TearDown() override { peer.Stop(); }

  // Every request the server receives, in order.
  void Record(const httplib::Request& req) {
    // Handlers run on the peer's threads while the test reads on its own, so each access to seen
    // takes this lock.
    std::lock_guard lock(mutex);
    // The request object belongs to the handler's call, so its parts are copied out. The query
    // member is left empty; the tests read the fields from params instead.
    Seen s{req.path, "", req.body, req.headers, {}};
    // httplib keeps parameters in a multimap, and this map holds one value per name, so the last
    // one of a repeated name wins.
    for (auto& [k, v] : req.params) s.params[k] = v;
    seen.push_back(s);
  }
  void Serve(const std::string& path, std::string body, int status = 200,
             httplib::Headers extra = {}) {
    // The body, status and extra headers are captured by value because the handler runs long after
    // Serve has returned. It also uses this fixture, which is why the peer is stopped in TearDown.
    auto handler = [this, body, status, extra](const httplib::Request& req,
                                               httplib::Response& res) {
      Record(req);
      res.status = status;
      for (auto& [k, v] : extra) res.set_header(k, v);
      res.set_content(body, "application/json");
    };
    // The same handler answers both methods, so a test that uses Serve does not notice a change of
    // method by itself.
    peer.Routes().Get(path, handler);
    peer.Routes().Post(path, handler);
  }
  // Starts the peer and sends the request layer to its address. The tests register their routes
  // before calling this, as httplib's route tables are not meant to change while requests are
  // being served.
  void Begin() {
    peer.Start();
    PointAt(peer.Url());
  }
  std::vector<Seen> Received() {
    // Returns a copy made under the lock, so a test can go through it while handlers are still
    // adding entries.
    std::lock_guard lock(mutex);
    return seen;
  }

  testing_support::ScriptedServer peer;  // a peer scripted by each test
  // These members are declared after peer and are therefore destroyed before it, so the peer has
  // to be stopped by then and not merely by its own destructor.
  std::mutex mutex;
  std::vector<Seen> seen;
  std::atomic<bool> release{false};  // lets a held handler finish
};

// A missing header reads as an empty string. Where absence itself matters, the tests ask
// headers.count instead.
std::string Header(const Seen& s, const std::string& name) {
  auto it = s.headers.find(name);
  return it == s.headers.end() ? "" : it->second;
}

TEST_F(CWebRequestTest, AGetIsSignedOverTheSortedFieldsWithTheStoredKey) {
  Serve("/account/withdraw/list", R"({"code":6000,"msg":"ok","records":{"total":0}})");
  Begin();
  // The record holds the key in base64, and the signed text rebuilt below ends with that encoded
  // form, not with the plain key.
  UserData::inst->tttk = CFunc::EncodeBase64("plain-key");
  UserData::inst->authorizationToken = "tok";
  nlohmann::ordered_json q = {{"page", 1}, {"size", 10}};
  auto r = Request([&](WebSaveQueBack cb) {
    return web->GetQueue(q, "/account/withdraw/list", cb, {{"index", 3}});
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 6000);
  EXPECT_EQ(r->msg, "ok");
  EXPECT_EQ(r->data, (nlohmann::json{{"total", 0}}));
  // The custom value given with the call comes back untouched beside the reply, so a callback can
  // tell which call it belongs to.
  EXPECT_EQ(r->custom, (nlohmann::json{{"index", 3}}));
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);
  const Seen& s = got[0];
  EXPECT_EQ(s.params.at("page"), "1");
  EXPECT_EQ(s.params.at("size"), "10");
  EXPECT_EQ(s.params.at("pn"), "com.harlow.rollpaint.cn");
  EXPECT_EQ(s.params.at("v"), "1.0.4");
  const std::string nc = Header(s, "nc"), ts = Header(s, "ts");
  // A missing nc header would make stoi throw, which gtest reports as a failure. The bounds below
  // keep the nonce at six digits.
  const int nonce = std::stoi(nc);
  EXPECT_GE(nonce, 100000);
  EXPECT_LT(nonce, 900000);
  // The nonce and timestamp lead, then the fields follow by name with the common ones sorted in
  // among the caller's: page, pn, size, v. The key closes the text. Any other order gives a
  // different digest.
  const std::string text =
      "nonce=" + nc + "&timestamp=" + ts +
      "&page=1&pn=com.harlow.rollpaint.cn&size=10&v=1.0.4&key=" + CFunc::EncodeBase64("plain-key");
  EXPECT_EQ(Header(s, "sg"), Fun::Md5Sum(text));
  EXPECT_EQ(Header(s, "Authorization"), "Bearer tok");
  EXPECT_EQ(Header(s, "Content-Type"), "application/json;charset=utf-8");
}

TEST_F(CWebRequestTest, LoginCarriesOnlyTheDeviceHeaderAndTheCommonFieldsInTheAddress) {
  Serve("/login", R"({"code":6000,"msg":"","records":{}})");
  Begin();
  UserData::inst->adID = "device-1";
  // The value holds characters that mean something in a form: unescaped, the & would end the
  // field, the + would be read as a space and the % would start an escape.
  nlohmann::ordered_json body = {{"code", "wx&code=1+2%"}};
  auto r = Request([&](WebSaveQueBack cb) { return web->PostQueue(body, "/login", cb); });
  ASSERT_TRUE(r);
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);
  // httplib collects address parameters and form fields in the same params map, so pn, v and code
  // can all be read from it here.
  EXPECT_EQ(got[0].params.at("pn"), "com.harlow.rollpaint.cn");
  EXPECT_EQ(got[0].params.at("v"), "1.0.4");
  EXPECT_EQ(got[0].params.at("code"), "wx&code=1+2%");  // the body field arrives unchanged
  EXPECT_EQ(Header(got[0], "dv"), "device-1");
  for (const char* h : {"ts", "nc", "sg", "Authorization"})
    EXPECT_EQ(got[0].headers.count(h), 0u) << h;
  EXPECT_EQ(Header(got[0], "Content-Type"), "application/x-www-form-urlencoded");
}

// Builds an "st" header the way the server does: part i into slot order[i], selector in slot 2.
std::string MakeSt(const std::string& key, const std::string& selector, std::vector<int> order) {
  // Seven slots hold six key parts of six characters plus the selector, so the key has to be 36
  // characters long.
  std::vector<std::string> slots(7);
  slots[2] = selector;
  // With the order 0, 1, 3, 4, 5, 6 the third part goes to slot 3, giving
  // part0_part1_selector_part2_part3_part4_part5. The order needs six different slots without 2,
  // or a part would overwrite the selector.
  for (size_t i = 0; i < 6; ++i) slots[static_cast<size_t>(order[i])] = key.substr(i * 6, 6);
  std::string joined;
  for (size_t i = 0; i < 7; ++i) joined += (i ? "_" : "") + slots[i];
  return CFunc::EncodeBase64(joined);
}

TEST_F(CWebRequestTest, EachSelectorOfTheStHeaderGivesTheKeyAndAnUnknownOneKeepsIt) {
  // Each block of six repeats one letter, so a part put back in the wrong place shows at once in
  // the failure message.
  const std::string key = "aaaaaabbbbbbccccccddddddeeeeeeffffff";
  struct Case {
    std::string selector;
    std::vector<int> order;
  };
  // The orders come from the app's own settings, so the test follows that table instead of keeping
  // a second copy of it.
  const nlohmann::json orders = app.Settings()["signingKeyPartOrders"];
  std::vector<Case> cases;
  for (const char* s : {"a", "b", "c"}) cases.push_back({s, orders[s].get<std::vector<int>>()});
  // The test thread picks the case and the peer's thread reads it, hence the atomic.
  std::atomic<int> which{0};
  peer.Routes().Post("/login", [&](const httplib::Request&, httplib::Response& res) {
    int i = which.load();
    if (i < 3)
      res.set_header("st", MakeSt(key, cases[static_cast<size_t>(i)].selector,
                                  cases[static_cast<size_t>(i)].order));
    else
      res.set_header("st", MakeSt("zzzzzzyyyyyyxxxxxxwwwwwwvvvvvvuuuuuu", "d", {0, 1, 3, 4, 5, 6}));
    res.set_content(R"({"code":6000})", "application/json");
  });
  Begin();
  for (int i = 0; i < 4; ++i) {
    which = i;
    // Cases 0 to 2 start from another key and must end with the one in the header. Case 3 starts
    // from the expected key and is sent a different one under the unknown selector d, so it passes
    // only if that header is ignored.
    CWebRequest::ttttk = "previous";
    if (i == 3) CWebRequest::ttttk = key;
    auto r = Request([&](WebSaveQueBack cb) { return web->PostQueue(nullptr, "/login", cb); });
    ASSERT_TRUE(r);
    EXPECT_EQ(CWebRequest::ttttk, key) << "case " << i;
    EXPECT_EQ(UserData::inst->tttk.get(), CFunc::EncodeBase64(key)) << "case " << i;
  }
}

TEST_F(CWebRequestTest, ATokenEqualToTheStoredOneDoesNotMarkTheRecord) {
  Serve("/user/info", R"({"code":6000,"records":{}})", 200, {{"tk", "same"}});
  Begin();
  UserData::inst->authorizationToken = "same";
  // Cleared after the token has been set, so a mark found at the end can only come from handling
  // the reply.
  UserData::inst->needsave = false;
  ASSERT_TRUE(Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/user/info", cb); }));
  EXPECT_FALSE(UserData::inst->needsave);
  // The header is still taken in when its token is the known one; it is just the record that is
  // not marked for saving.
  EXPECT_EQ(CWebRequest::ResponseHeaderTK, "same");
}

TEST_F(CWebRequestTest, TwoFailuresGive404AfterOneRetryAndAReadableReplyRestoresTheBudget) {
  // Both atomics are shared with the peer's thread: calls is written there and read here, healthy
  // the other way round.
  std::atomic<int> calls{0};
  std::atomic<bool> healthy{false};
  peer.Routes().Get("/account/info", [&](const httplib::Request&, httplib::Response& res) {
    ++calls;
    if (!healthy) {
      res.status = 500;
      return;
    }
    res.set_content(R"({"code":6000,"records":{}})", "application/json");
  });
  Begin();
  const float started = app.Time();
  auto r = Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 404);
  EXPECT_EQ(r->msg, "");
  EXPECT_TRUE(r->data.is_null());
  // Two calls are the first attempt and its one retry. They are at least 0.3 s of game time apart,
  // and each spends one of a budget of two, which leaves retryTimes at 0.
  EXPECT_EQ(calls.load(), 2);
  EXPECT_GE(app.Time() - started, 0.3f);
  EXPECT_EQ(web->retryTimes, 0);

  // This request starts with the budget at 0 and is still sent once; its readable reply puts the
  // budget back to 2.
  healthy = true;
  auto ok = Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->state, 6000);
  EXPECT_EQ(web->retryTimes, 2);
}

TEST_F(CWebRequestTest, AConnectionRefusedEndsIn404AndARequestWithoutCallbackLogsIt) {
  PointAt("http://127.0.0.1:1");
  auto r = Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/user/info", cb); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 404);
  // One attempt left means the refusal is final at once, so the log line comes without a retry
  // before it.
  web->retryTimes = 1;
  // Started directly as a routine, because the Request helper used elsewhere supplies a callback
  // and this case is about having none.
  web->StartRoutine(web->GetQueue(nullptr, "/user/info", nullptr));
  // Paced as in the game: the refusal comes back in real time, not within so many frames.
  StepUntil([&] { return log->Contains("发生错误接口  /user/info"); });
  // The message is empty after a refused connection, so the line shows only spaces between the
  // message mark and the state.
  EXPECT_TRUE(log->Contains("错误Msg =====     State======   404      发生错误接口  /user/info"));
}

TEST_F(CWebRequestTest, ABodyThatIsNotAnEnvelopeEndsWithStateZero) {
  Serve("/account/info", "<html>gateway</html>");
  Begin();
  web->retryTimes = 1;
  auto r = Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(r);
  // State 0 means a reply came but could not be read, while 404 in the tests above stands for no
  // usable HTTP answer at all.
  EXPECT_EQ(r->state, 0);
  EXPECT_EQ(r->msg, "");
  EXPECT_TRUE(r->data.is_null());
  EXPECT_EQ(web->retryTimes, 1);  // only an envelope restores the budget
}

TEST_F(CWebRequestTest, AFailureCodePassesItsMessageButNotItsRecords) {
  Serve("/account/info", R"({"code":4001,"msg":"请重新登录","records":{"x":1}})");
  Begin();
  auto r = Request([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 4001);
  EXPECT_EQ(r->msg, "请重新登录");
  // The reply did carry records; a callback that gets a failure code must not find data it could
  // take for a result.
  EXPECT_TRUE(r->data.is_null());
  EXPECT_TRUE(log->Contains(
      "错误Msg ===== 请重新登录    State======   4001      发生错误接口  /account/info"));
}

TEST_F(CWebRequestTest, A8009OfAWithdrawalShowsItsReasonAndStillCallsBack) {
  engine::Object* uiObj = app.CreateObject("UIMain");
  // The reason is shown through UIMain's toast, so both objects have to exist before the reply
  // arrives.
  auto& ui = uiObj->AddComponent<UIMain>();
  ui.tipsUI = &uiObj->CreateChild("tipsUI")->AddComponent<TipsUI>();
  Serve("/account/withdraw/create",
        R"({"code":8009,"msg":"","records":{"levelError":"再通关3关即可提现"}})");
  Begin();
  auto r = Request([&](WebSaveQueBack cb) {
    return web->GetQueue({{"withdrawCode", "w1"}}, "/account/withdraw/create", cb);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 8009);
  // Unlike the 4001 reply above, this code hands its records on, so the caller can read the reason
  // as well.
  EXPECT_EQ(r->data, (nlohmann::json{{"levelError", "再通关3关即可提现"}}));
  EXPECT_EQ(ui.tipsUI->contentText, "再通关3关即可提现");
  EXPECT_TRUE(ui.tipsUI->visible);
}

TEST_F(CWebRequestTest, A8009WithoutAReadableReasonLogsWhy) {
  // The first body has no records at all, and the second has a list where an object with
  // levelError is needed. Each has its own log line, and both still reach the callback with 8009.
  struct Case {
    const char* body;
    const char* line;
  } cases[] = {{R"({"code":8009,"msg":""})", "提现不成功原因为空"},
               {R"({"code":8009,"msg":"","records":[1,2]})", "提现失败原因解析失败"}};
  std::atomic<int> which{0};
  peer.Routes().Get("/account/withdraw/create",
                    [&](const httplib::Request&, httplib::Response& res) {
                      res.set_content(cases[which].body, "application/json");
                    });
  Begin();
  for (int i = 0; i < 2; ++i) {
    which = i;
    auto r = Request(
        [&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/withdraw/create", cb); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state, 8009);
    EXPECT_TRUE(log->Contains(cases[i].line)) << cases[i].line;
  }
}

TEST_F(CWebRequestTest, TheDateHeaderDrivesTheTimestampAndThePostStoresTheRegistrationTime) {
  Serve("/user/content/update", R"({"code":6000})", 200,
        {{"Date", "Tue, 22 Dec 2026 23:06:33 GMT"}});
  Begin();
  // The flag has to be unset beforehand, since the check further down proves that this reply is
  // what sets it.
  ASSERT_FALSE(OnlyOnce::get(OnlyOnceKey::firstLoginTime));
  auto r = Request([&](WebSaveQueBack cb) {
    return web->PostQueue({{"content1", "{}"}}, "/user/content/update", cb);
  });
  ASSERT_TRUE(r);
  const auto date = CFunc::ObjToDateTime(std::string("Tue, 22 Dec 2026 23:06:33 GMT"));
  EXPECT_TRUE(web->hasAssignServerTime);
  EXPECT_EQ(web->serverTime, date);
  // The registration time is taken from the server's date, not from the device's clock.
  EXPECT_EQ(UserData::inst->regtime.get(), date);
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::firstLoginTime));

  // The next request's timestamp is that date advanced by the game clock.
  app.StepSeconds(10);
  // The result is not looked at, because only the headers of this second request matter.
  Request([&](WebSaveQueBack cb) { return web->PostQueue(nullptr, "/user/content/update", cb); });
  auto got = Received();
  ASSERT_EQ(got.size(), 2u);
  const long ts = std::stol(Header(got[1], "ts"));
  const long expected =
      std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count() + 10;
  // The timestamp is in whole seconds and the request itself takes some time, so one second either
  // way is allowed.
  EXPECT_NEAR(ts, expected, 1);
}

TEST_F(CWebRequestTest, TheV2PacketPostIsJsonAndGivesUpAfterFiveSeconds) {
  peer.Routes().Post("/redPacket/drawAppoint/v2",
                     [this](const httplib::Request& req, httplib::Response& res) {
                       Record(req);
                       // The handler holds its answer for up to 8 s, longer than the request is
                       // willing to wait, but still ends by itself if the test never releases it.
                       auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
                       while (!release && std::chrono::steady_clock::now() < until)
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       res.set_content(R"({"code":6000})", "application/json");
                     });
  Begin();
  web->retryTimes = 1;
  // The wait is measured on the real clock, the same one the held handler goes by, and not in game
  // time.
  const auto started = std::chrono::steady_clock::now();
  auto r = Request(
      [&](WebSaveQueBack cb) {
        return web->PostQueue({{"amount", "1200"}, {"stid", "s"}}, "/redPacket/drawAppoint/v2", cb);
      },
      7);
  // Set before the assertions, so that the handler finishes promptly even when one of them leaves
  // the test early.
  release = true;
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 404);
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The window shows that the request gave up at about 5 s: clearly before the handler's 8 s, and
  // not at once as after a refused connection.
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 6.5);
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);  // the time-out spent the last attempt: no retry
  // The body is compared as text, so the amount has to stay a quoted string and the fields have to
  // keep this order.
  EXPECT_EQ(got[0].body, R"({"amount":"1200","stid":"s"})");
  EXPECT_EQ(Header(got[0], "Content-Type"), "application/json;charset=utf-8");
}

TEST_F(CWebRequestTest, AuthenticationSendsJsonToAFullAddressWithoutSigning) {
  // Written by the peer's thread and read here only after the reply has come back, when the
  // handler has finished with them.
  std::string body;
  httplib::Headers headers;
  peer.Routes().Post(
      "/anti/identity/check", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        headers = req.headers;
        res.set_content(R"({"code":6000,"msg":"","records":{"valid":true}})", "application/json");
      });
  Begin();
  auto r = Request([&](WebSaveQueBack cb) {
    // The address is complete and is used as given, unlike the other calls, which pass a path to
    // be joined to the server's address.
    return web->GetAuthentication(R"({"a":1})", peer.Url("/anti/identity/check"), cb, "POST");
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 6000);
  EXPECT_EQ(r->data, (nlohmann::json{{"valid", true}}));
  EXPECT_EQ(body, R"({"a":1})");
  // No signature and no timestamp may go along, since this request can be addressed outside the
  // game server.
  EXPECT_EQ(headers.count("sg"), 0u);
  EXPECT_EQ(headers.count("ts"), 0u);
}

}  // namespace
