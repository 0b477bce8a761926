// The operator console against the services: withdrawals under review (approved, rejected with
// a refund, what the player's records say at each step, the ledger), the configuration
// document's checks and versions, escaping of what players send, CSRF and the sign-in throttle.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <regex>

#include "ServicesFixture.h"
#include "game/config/configJson.h"
#include "services/PasswordHash.h"

namespace servicestest {
namespace {

// Plays an operator in a browser against the console while a player uses the game's services, and
// checks that each sees the effect of the other. ConsoleBrowser carries cookies and the form token
// from page to page, and ConsoleTest starts the services with review switched on, one operator and
// a private copy of the CDN folder. Money tests follow a withdrawal from debit to decision and
// compare balances with the ledger. The configuration tests post whole documents and look at what
// the CDN then serves.
constexpr const char* kOperator = "ops";
constexpr const char* kPassword = "correct horse 42";

// Names and values are encoded one by one before joining, so an & or = inside a reason or nickname
// cannot split the form.
std::string FormEncode(const Fields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += "&";
    out += Protocol::Encode(k) + "=" + Protocol::Encode(v);
  }
  return out;
}

// The cookie a Set-Cookie header sets: "name=value".
std::string CookiePair(const std::string& setCookie) {
  // With no semicolon, find gives npos and the whole header is kept; "a=b; HttpOnly" gives "a=b".
  return setCookie.substr(0, setCookie.find(';'));
}

// A browser's view of the console: its cookies and the CSRF token of the last page.
class ConsoleBrowser {
 public:
  explicit ConsoleBrowser(std::unique_ptr<ServiceClient> client) : client_(std::move(client)) {}

  HttpResult Get(const std::string& path) { return Keep(client_->Raw("GET", path, Headers())); }
  // Leaving withCsrf false sends the fields exactly as given, so a test can omit the token or
  // supply one of its own.
  HttpResult Post(const std::string& path, Fields fields, bool withCsrf = true) {
    if (withCsrf) fields.push_back({"csrf", csrf_});
    auto headers = Headers();
    headers.push_back("Content-Type: application/x-www-form-urlencoded");
    return Keep(client_->Raw("POST", path, headers, FormEncode(fields)));
  }
  // The form has to be opened first: its page supplies the cookie and the token that the post must
  // send back.
  HttpResult SignIn(const std::string& name, const std::string& password) {
    Get("/login");
    return Post("/login", {{"name", name}, {"password", password}});
  }

  // Public so that a test can save the cookies and put them back after signing out.
  std::map<std::string, std::string> cookies;

 private:
  // All cookies go into one header, parted by "; ". Without cookies no header is sent at all, not
  // an empty one.
  std::vector<std::string> Headers() const {
    std::string cookie;
    for (const auto& [k, v] : cookies) cookie += (cookie.empty() ? "" : "; ") + k + "=" + v;
    return cookie.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"Cookie: " + cookie};
  }
  // Every answer passes through here. A new cookie replaces the one of the same name, and its
  // attributes are dropped, so this browser knows no expiry.
  HttpResult Keep(HttpResult r) {
    const std::string set = r.Header("set-cookie");
    if (!set.empty()) {
      const std::string pair = CookiePair(set);
      const auto eq = pair.find('=');
      cookies[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    std::smatch m;
    static const std::regex csrf("name=\"csrf\" value=\"([0-9a-f]+)\"");
    // A page without a form leaves the last token in place. After the redirect of a sign-in that
    // is still the sign-in form's token, which is why tests open a console page before they post.
    if (std::regex_search(r.body, m, csrf)) csrf_ = m[1];
    return r;
  }

  std::unique_ptr<ServiceClient> client_;
  std::string csrf_;
};

class ConsoleTest : public ServicesFixture {
 protected:
  // The tier "small" can be used without limit and "once" a single time in a player's life. With
  // review on, a new withdrawal waits for an operator and is not paid out at once.
  void EditSettings(nlohmann::json& s) override {
    OneUnlimitedTier(s, "small");
    s["withdrawTiers"].push_back({{"withdrawCode", "once"},
                                  {"withdrawName", "0.1元"},
                                  {"withdrawAmount", 0.1},
                                  {"lifeLimit", 1}});
    s["withdrawalReview"] = true;
    // Few rounds: the tests sign in often; the services take the count from the hash.
    s["console"] = {
        {"operators", nlohmann::json::array(
                          {{{"name", kOperator},
                            {"passwordHash", services::PasswordHash::Make(kPassword, 1000)}}})}};
  }
  // Publishing a configuration rewrites game.json and adds a history folder, so the console gets a
  // copy under the data directory and the source tree stays as it was.
  void EditOptions(services::ServicesOptions& o) override {
    cdnDir_ = dataDir_ + "/cdn";
    std::filesystem::copy(std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/cdn", cdnDir_,
                          std::filesystem::copy_options::recursive);
    o.cdnDir = cdnDir_;
    // Port 0 lets the system choose a free port; the browsers take the resulting address from
    // ConsoleUrl.
    o.consolePort = 0;
    // The check answers with an empty string for a good document and with the error text
    // otherwise. It runs the game's own reader, so the console accepts what the game can read.
    o.configCheck = [](const std::string& text) {
      std::string error;
      return configJson::Parse(text, &error) ? std::string() : error;
    };
  }

  // Each browser starts without cookies or token, like a separate visitor, but shares the test's
  // clock, so moving now_ moves time for all of them.
  std::unique_ptr<ConsoleBrowser> Browser() {
    return std::make_unique<ConsoleBrowser>(std::make_unique<ServiceClient>(
        server_->ConsoleUrl(), settings_["packageId"].get<std::string>(), orders_,
        [this] { return now_.load(); }));
  }
  std::unique_ptr<ConsoleBrowser> SignedInOperator() {
    auto b = Browser();
    EXPECT_EQ(b->SignIn(kOperator, kPassword).status, 303);
    return b;
  }
  // A player with 8000 coupons paid from the free first packet (2000 held back).
  std::unique_ptr<ServiceClient> Funded(const std::string& account,
                                        const std::string& nickname = "王小明") {
    auto client = SignedIn(account, nickname);
    EXPECT_EQ(client->Get("/redPacket/drawAppoint", {{"amount", "10000"}}).Code(), 6000);
    return client;
  }
  static nlohmann::json Records(ServiceClient& c) {
    return c.Get("/account/withdraw/list", {{"page", "1"}, {"size", "10"}}).Records()["records"];
  }
  static long long Balance(ServiceClient& c) {
    return c.Get("/account/info").Records()["coinTotal"].get<long long>();
  }
  // Takes the last entry of the review queue, which rests on the oldest coming first and on fewer
  // than 100 waiting. Returns 0 when nothing is waiting, including after every withdrawal was
  // decided.
  long long NewestWithdrawalId() {
    auto queue = OpenStorage()->ReviewQueue(100);
    return queue.empty() ? 0 : queue.back().id;
  }
  void ExpectLedgerBalanced() {
    const auto totals = OpenStorage()->Totals();
    EXPECT_TRUE(totals.Balanced())
        << "grants " << totals.grants << " withdrawn " << totals.withdrawn << " refunded "
        << totals.refunded << " balances " << totals.balances << " held back " << totals.heldBack;
  }

  // Filled by EditOptions. The configuration tests read the published files from here directly,
  // beside what the service serves.
  std::string cdnDir_;
};

TEST_F(ConsoleTest, AWithdrawalUnderReviewIsApprovedOrRejectedWithARefund) {
  auto player = Funded("review");
  ASSERT_EQ(Balance(*player), 8000);
  ASSERT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "small"}}).Code(), 6000);
  // Debited at once, shown under review.
  EXPECT_EQ(Balance(*player), 7000);
  auto records = Records(*player);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["transferStatusDesc"], "审核中");
  EXPECT_EQ(records[0]["remark"], "审核中");
  ExpectLedgerBalanced();

  auto ops = SignedInOperator();
  const long long first = NewestWithdrawalId();
  ASSERT_GT(first, 0);
  // Opening the queue also hands the browser the session's token, which the decision below has to
  // carry.
  HttpResult queue = ops->Get("/withdrawals");
  EXPECT_NE(queue.body.find("approve-" + std::to_string(first)), std::string::npos);
  EXPECT_EQ(
      ops->Post("/withdrawals/decide", {{"id", std::to_string(first)}, {"decision", "approve"}})
          .Header("location"),
      "/withdrawals?note=done");
  records = Records(*player);
  EXPECT_EQ(records[0]["transferStatusDesc"], "已到账");
  EXPECT_EQ(records[0]["remark"], "已到账");
  // Approval moves no coupons, since the 1000 were already taken when the withdrawal was made.
  EXPECT_EQ(Balance(*player), 7000);

  // A minute passes between the two withdrawals so that their decisions carry different times,
  // which are compared further down.
  now_ += 60;
  ASSERT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "small"}}).Code(), 6000);
  const long long second = NewestWithdrawalId();
  ASSERT_NE(second, first);
  EXPECT_EQ(Balance(*player), 6000);
  // A rejection needs a reason.
  EXPECT_EQ(
      ops->Post("/withdrawals/decide", {{"id", std::to_string(second)}, {"decision", "reject"}})
          .Header("location"),
      "/withdrawals?note=reason");
  // The refused rejection leaves the withdrawal waiting: the coupons stay debited, and it can
  // still be decided.
  EXPECT_EQ(Balance(*player), 6000);
  // Markup in the reason shows where escaping happens: the player's record and the store keep the
  // text as typed, and only the console page turns it into entities.
  const std::string reason = "实名信息<b>不符</b>";
  ops->Post("/withdrawals/decide",
            {{"id", std::to_string(second)}, {"decision", "reject"}, {"reason", reason}});
  EXPECT_EQ(Balance(*player), 7000);
  records = Records(*player);
  ASSERT_EQ(records.size(), 2u);
  // The player's records come newest first, so index 0 is the rejected withdrawal and index 1 the
  // approved one.
  EXPECT_EQ(records[0]["transferStatusDesc"], "已退回");
  EXPECT_EQ(records[0]["remark"], reason);
  EXPECT_EQ(records[1]["remark"], "已到账");
  // Nobody else's ticker shows a rejected withdrawal.
  EXPECT_EQ(player->Get("/account/withdraw/playList").Records().size(), 1u);

  // A second decision on either changes nothing.
  EXPECT_EQ(
      ops->Post("/withdrawals/decide", {{"id", std::to_string(second)}, {"decision", "approve"}})
          .Header("location"),
      "/withdrawals?note=decided");
  // A reason is given here so that the earlier decision, and not a missing reason, is what stops
  // it.
  EXPECT_EQ(ops->Post("/withdrawals/decide",
                      {{"id", std::to_string(first)}, {"decision", "reject"}, {"reason", "x"}})
                .Header("location"),
            "/withdrawals?note=decided");
  EXPECT_EQ(Balance(*player), 7000);

  // Who decided and when is kept; the reason is shown escaped.
  auto decisions = OpenStorage()->Decisions(10);
  ASSERT_EQ(decisions.size(), 2u);
  EXPECT_EQ(decisions[0].id, second);
  EXPECT_EQ(decisions[0].decidedAt, now_.load());
  EXPECT_EQ(decisions[0].reason, reason);
  EXPECT_EQ(decisions[1].id, first);
  // The first decision was made before the clock moved, hence 60 seconds less than now.
  EXPECT_EQ(decisions[1].decidedAt, now_.load() - 60);
  for (const auto& d : decisions) EXPECT_EQ(d.decidedBy, kOperator);
  HttpResult log = ops->Get("/withdrawals");
  EXPECT_NE(log.body.find("实名信息&lt;b&gt;不符&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(log.body.find(reason), std::string::npos);

  const auto audit = OpenStorage()->Audit(
      std::stoll(player->Get("/user/info").Records()["invitationCode"].get<std::string>()));
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
  ExpectLedgerBalanced();
  EXPECT_NE(ops->Get("/ledger").body.find("class=\"ok\" id=\"audit\""), std::string::npos);
}

TEST_F(ConsoleTest, ARejectedWithdrawalGivesTheTiersTurnBack) {
  auto player = Funded("once");
  // Asks the service anew on every call, so each check below sees the count after the step before
  // it.
  auto times = [&] {
    return player->Get("/account/withdraw/times", {{"withdrawCode", "once"}})
        .Records()["lifeTimes"];
  };
  ASSERT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "once"}}).Code(), 6000);
  EXPECT_EQ(times(), 0) << "one under review counts";
  EXPECT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "once"}}).Code(), 7000);
  auto ops = SignedInOperator();
  // Fetches a page only for its token: the one left from signing in belongs to the sign-in form
  // and not to this session.
  ops->Get("/withdrawals");
  ops->Post("/withdrawals/decide", {{"id", std::to_string(NewestWithdrawalId())},
                                    {"decision", "reject"},
                                    {"reason", "重复申请"}});
  // The turn comes back with the refund, and the next withdrawal uses it up again.
  EXPECT_EQ(times(), 1);
  EXPECT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "once"}}).Code(), 6000);
  EXPECT_EQ(times(), 0);
  ExpectLedgerBalanced();
}

TEST_F(ConsoleTest, AnUnbalancedLedgerShowsInRed) {
  Funded("audited");
  auto ops = SignedInOperator();
  // Green before the change below, so the red afterwards can only come from that change.
  EXPECT_NE(ops->Get("/ledger").body.find("class=\"ok\" id=\"audit\""), std::string::npos);
  // Coupons that appear without a ledger line, as a faulty change would leave them.
  const char* sql = "UPDATE users SET coin_total = coin_total + 500";
  // An empty database option means the SQLite file in the data directory; otherwise the option is
  // the PostgreSQL connection string. Both are changed behind the running service's back.
  if (options_.database.empty()) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((options_.dataDir + "/services.sqlite3").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    pqxx::connection db(options_.database);
    // A nontransaction commits each statement as it runs, so no commit call is needed for the
    // service to see the change.
    pqxx::nontransaction(db).exec(sql);
  }
  EXPECT_FALSE(OpenStorage()->Totals().Balanced());
  HttpResult page = ops->Get("/ledger");
  EXPECT_NE(page.body.find("class=\"bad\" id=\"audit\""), std::string::npos);
  EXPECT_NE(page.body.find("<tr><th>账目不符的玩家</th><td class=\"bad-cell\">1</td>"),
            std::string::npos);
}

TEST_F(ConsoleTest, PlayersAreFoundByIdNicknameOrOpenIdAndTheirTextsEscaped) {
  // Holds all five characters that matter in HTML text and attributes: angle brackets, both quotes
  // and the ampersand.
  const std::string hostile = "<script>alert(1)</script>\"'&";
  auto player = Funded("hostile", hostile);
  const std::string id = player->Get("/user/info").Records()["invitationCode"].get<std::string>();
  const std::string openId = player->Get("/user/info").Records()["openId"].get<std::string>();
  // The closing tag inside the value would end a preformatted block early if the player page
  // printed it raw.
  ASSERT_EQ(
      player->PostForm("/user/content/update", {{"content1", "{\"name\":\"</pre><img src=x>\"}"}})
          .Code(),
      6000);
  auto ops = SignedInOperator();
  const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;";
  // The fragment "script>al" comes from the middle of the nickname, so the search has to match
  // parts of a name. It is also markup itself, which the page may not echo unescaped.
  for (const std::string& q : {id, std::string("script>al"), openId}) {
    HttpResult found = ops->Get("/players?q=" + Protocol::Encode(q));
    EXPECT_NE(found.body.find("/player?id=" + id), std::string::npos) << q;
    EXPECT_NE(found.body.find(escaped), std::string::npos) << q;
    EXPECT_EQ(found.body.find("<script>"), std::string::npos) << q;
  }
  // A search for a LIKE wildcard matches only that character.
  EXPECT_EQ(ops->Get("/players?q=%25").body.find("/player?id=" + id), std::string::npos);
  HttpResult page = ops->Get("/player?id=" + id);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find(escaped), std::string::npos);
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_EQ(page.body.find("<img src=x>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;/pre&gt;&lt;img src=x&gt;"), std::string::npos);
  EXPECT_NE(page.body.find("8000 券"), std::string::npos);
  EXPECT_NE(page.body.find("新人红包"), std::string::npos);
  EXPECT_NE(page.Header("content-security-policy").find("default-src 'none'"), std::string::npos);
}

TEST_F(ConsoleTest, FormsWithoutTheSessionsCsrfTokenAreRefused) {
  auto player = Funded("csrf");
  ASSERT_EQ(player->Get("/account/withdraw/create", {{"withdrawCode", "small"}}).Code(), 6000);
  const long long id = NewestWithdrawalId();
  auto ops = SignedInOperator();
  ops->Get("/withdrawals");
  EXPECT_EQ(
      ops->Post("/withdrawals/decide", {{"id", std::to_string(id)}, {"decision", "approve"}}, false)
          .status,
      403);
  // Here a token is present but is not the session's. Passing false keeps Post from adding the
  // real one beside it.
  EXPECT_EQ(
      ops->Post(
             "/withdrawals/decide",
             {{"id", std::to_string(id)}, {"decision", "approve"}, {"csrf", std::string(64, '0')}},
             false)
          .status,
      403);
  // Still under review: the refusals came before anything was changed.
  EXPECT_EQ(Records(*player)[0]["remark"], "审核中");
  EXPECT_EQ(ops->Post("/config", {{"document", "{}"}}, false).status, 403);

  // The sign-in form has its own token, bound to its cookie.
  auto stranger = Browser();
  // This browser never opened the sign-in page, so it has neither cookie nor token, and even the
  // right password does not help.
  EXPECT_EQ(stranger->Post("/login", {{"name", kOperator}, {"password", kPassword}}, false).status,
            403);
  // Signed out, every page sends to the sign-in.
  EXPECT_EQ(stranger->Get("/withdrawals").Header("location"), "/login");
  // Without a session the answer is the redirect and not 403, so the sign-in is checked before the
  // token.
  EXPECT_EQ(stranger->Post("/withdrawals/decide", {{"id", std::to_string(id)}}, false).status, 303);
}

TEST_F(ConsoleTest, SessionCookiesAreHttpOnlyAndSameSite) {
  auto b = Browser();
  b->Get("/login");
  HttpResult r = b->Post("/login", {{"name", kOperator}, {"password", kPassword}});
  ASSERT_EQ(r.status, 303);
  const std::string cookie = r.Header("set-cookie");
  EXPECT_EQ(cookie.rfind("rp_console=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(b->Get("/").status, 200);
  // Signed out, the cookie no longer opens anything.
  const auto kept = b->cookies;
  b->Post("/logout", {});
  b->cookies = kept;
  EXPECT_EQ(b->Get("/").status, 303);
}

TEST_F(ConsoleTest, RepeatedFailedSignInsAreRefusedForAWhile) {
  auto b = Browser();
  // Five failures fill the allowance; the sixth attempt is turned away with 429 whatever the
  // password.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b->SignIn(kOperator, "wrong").status, 401);
  // The right password too, from this address and for this name, until the window passed.
  EXPECT_EQ(b->SignIn(kOperator, kPassword).status, 429);
  // This name has not failed before, so it is the address that is held back here.
  EXPECT_EQ(b->SignIn("nobody", "x").status, 429);
  // One second past five minutes, the first moment at which this test expects the window to be
  // over.
  now_ += 5 * 60 + 1;
  EXPECT_EQ(b->SignIn(kOperator, kPassword).status, 303);
}

struct ConfigCase {
  const char* name;
  // Edits of the shipped document, as a JSON merge patch; or the whole text when raw.
  const char* patch;
  bool raw;
  const char* refusalNames;  // "" when accepted
};

// Joins the console fixture with gtest's parameter interface, so every case gets fresh services
// and its own copy of the CDN folder.
class ConfigConsoleTest : public ConsoleTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigConsoleTest, TheGamesReaderDecides) {
  const ConfigCase& c = GetParam();
  const std::string path = cdnDir_ + "/zh_android/game.json";
  // Read before anything is posted: this text is the yardstick for an unchanged document and for
  // the kept old version.
  std::ifstream in(path);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int version = nlohmann::json::parse(before)["ver"].get<int>();
  std::string text = c.patch;
  if (!c.raw) {
    // The ordered type keeps the members in the file's order through the merge and the dump.
    auto doc = nlohmann::ordered_json::parse(before);
    // A merge patch replaces just the members it names, so each case differs from a good document
    // in one place. Text that is no JSON could not be parsed here, which is why such cases are
    // raw.
    doc.merge_patch(nlohmann::ordered_json::parse(c.patch));
    text = doc.dump(2);
  }
  auto ops = SignedInOperator();
  ops->Get("/config");
  HttpResult r = ops->Post("/config", {{"document", text}});
  // Fetched as a game client would, so the check covers what players receive and not only what the
  // console reports.
  HttpResult served = NewClient()->Raw("GET", "/zh_android/game.json");
  if (std::string(c.refusalNames).empty()) {
    EXPECT_EQ(r.status, 200) << r.body;
    const auto now = nlohmann::json::parse(served.body);
    // The console sets the version itself: the accepted case posts "ver": 1, yet the served
    // document carries the former number plus one.
    EXPECT_EQ(now["ver"], version + 1);
    // The replaced document is kept under its own version number, byte for byte.
    std::ifstream kept(cdnDir_ + "/zh_android/history/game." + std::to_string(version) + ".json");
    const std::string old((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, before);
    EXPECT_NE(ops->Get("/config?ver=" + std::to_string(version)).status, 404);
  } else {
    EXPECT_EQ(r.status, 422);
    EXPECT_NE(r.body.find(c.refusalNames), std::string::npos) << r.body;
    EXPECT_EQ(served.body, before);
    // A refused document leaves no trace, so the check has to run before the history is written.
    EXPECT_FALSE(std::filesystem::exists(cdnDir_ + "/zh_android/history"));
  }
}

// Each case's name becomes part of its test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Documents, ConfigConsoleTest,
    ::testing::Values(
        ConfigCase{"Accepted", R"({"levelX": 7, "ver": 1})", false, ""},
        ConfigCase{"NotJson", R"({"levelX": )", true, "no JSON document"},
        ConfigCase{"NotAnObject", R"([1, 2])", true, "not an object"},
        ConfigCase{"WrongType", R"({"levelX": "seven"})", false, "levelX"},
        ConfigCase{"ChannelEntryNoObject", R"({"apk_channel": {"0": 3}})", false, "apk_channel"},
        ConfigCase{"ListOfWrongItems", R"({"ecpmComparedValues": ["high"]})", false,
                   "ecpmComparedValues"},
        ConfigCase{"FlagNoBoolean", R"({"shouldCheckClick": "yes"})", false, "shouldCheckClick"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace servicestest
