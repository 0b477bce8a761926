/*
 * Serves the operators' web console: HTML pages built on the server, without scripts, over an
 * httplib server running on a thread of its own. The constructor registers the routes, Start binds
 * and begins to listen, and Stop ends the loop and joins the thread. Apart from signing in, a
 * request passes through a wrapper that finds the session from its cookie and, for posted forms,
 * checks the session's CSRF token before the page's method runs. Those methods read or change
 * Storage and the configuration document, put the answer together as text and send it with one
 * common set of headers. Stored or typed text must be escaped on its way into a page.
 */
#include "services/OperatorConsole.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "services/ConsoleSessions.h"
#include "services/Crypto.h"
#include "services/HtmlText.h"
#include "services/PasswordHash.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"

namespace services {
namespace {

using Html = HtmlText;

// The row limit handed to each storage query that fills a table, so a page stays bounded however
// much is stored.
constexpr int kListLimit = 100;
// Counted in bytes, while the reject form limits its field to 60 characters: 60 Chinese characters
// take 180 bytes in UTF-8 and so still fit.
constexpr std::size_t kMaxReasonBytes = 200;
// A longer search text is cut to this length, not refused.
constexpr std::size_t kMaxSearchBytes = 100;

// Kept inside the page because the Content-Security-Policy set in Send lets in inline styles
// alone; a linked style sheet would not load. The state classes here must match the names
// StateClass returns.
constexpr const char* kStyle = R"css(
body{font-family:"WenQuanYi Micro Hei",sans-serif;margin:0;background:#f6f1ec;color:#2b2b2b}
header{background:#c8302c;color:#fff;padding:10px 24px;display:flex;align-items:center;gap:24px}
header h1{font-size:20px;margin:0;color:#ffd479}
header nav a{color:#fff;text-decoration:none;margin-right:16px}
header form{margin-left:auto}
main{padding:20px 24px;max-width:1100px}
section{background:#fff;border-radius:10px;box-shadow:0 1px 4px rgba(0,0,0,.15);padding:14px 18px;margin-bottom:18px}
h2{font-size:18px;margin:0 0 10px}
table{border-collapse:collapse;width:100%}
th,td{border-bottom:1px solid #eee;padding:6px 8px;text-align:left;vertical-align:top}
th{background:#fbf4ee}
pre{background:#faf8f5;border:1px solid #eee;padding:8px;max-height:320px;overflow:auto;white-space:pre-wrap;word-break:break-all}
textarea{width:100%;height:420px;font-family:monospace}
.ok{background:#dff3df;color:#17612a;padding:8px 12px;border-radius:6px;font-weight:bold}
.bad{background:#fbdada;color:#a4161a;padding:8px 12px;border-radius:6px;font-weight:bold}
.bad-cell{color:#a4161a;font-weight:bold}
.state-review{color:#b26a00;font-weight:bold}
.state-paid{color:#17612a}
.state-rejected{color:#a4161a}
button{background:#c8302c;color:#fff;border:0;border-radius:6px;padding:5px 12px;cursor:pointer}
button.secondary{background:#777}
input[type=text],input[type=password]{padding:4px 6px}
)css";

// Escapes the title but inserts body as it is, so callers must escape what they put there. A null
// session leaves out the navigation and the sign-out form, as the sign-in and error pages need.
// Inside Impl it is called with its namespace, because the member template Page hides it.
std::string Page(const std::string& title, const std::string& body, const ConsoleSession* session) {
  std::string out = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
                    Html::Escape(title) + " · rollpaint 运营后台</title><style>" + kStyle +
                    "</style></head><body><header><h1>rollpaint 运营后台</h1>";
  if (session) {
    // Signing out is a post registered through Form, so this small form has to carry the session's
    // token too.
    out +=
        "<nav><a href=\"/\">概览</a><a href=\"/players\">玩家</a><a href=\"/ledger\">账本</a>"
        "<a href=\"/withdrawals\">提现审核</a><a href=\"/config\">配置</a></nav>"
        "<form method=\"post\" action=\"/logout\"><input type=\"hidden\" name=\"csrf\" value=\"" +
        Html::Escape(session->csrf) + "\"><span>" + Html::Escape(session->operatorName) +
        "</span> <button class=\"secondary\" type=\"submit\">退出</button></form>";
  }
  out += "</header><main><h2 id=\"title\">" + Html::Escape(title) + "</h2>" + body +
         "</main></body></html>";
  return out;
}

// Belongs in each form that posts to a route wrapped by Form; without it the post is answered with
// 403.
std::string CsrfField(const ConsoleSession& session) {
  return "<input type=\"hidden\" name=\"csrf\" value=\"" + Html::Escape(session.csrf) + "\">";
}

// kPaid leaves the switch and shares the last return, so a state added to the enum would read as
// paid until it gets a case of its own.
const char* StateText(WithdrawalState state) {
  switch (state) {
    case WithdrawalState::kUnderReview:
      return "审核中";
    case WithdrawalState::kRejected:
      return "已退回";
    case WithdrawalState::kPaid:
      break;
  }
  return "已到账";
}

// Falls through to the paid class just as StateText does to the paid text; change the two
// together.
const char* StateClass(WithdrawalState state) {
  switch (state) {
    case WithdrawalState::kUnderReview:
      return "state-review";
    case WithdrawalState::kRejected:
      return "state-rejected";
    case WithdrawalState::kPaid:
      break;
  }
  return "state-paid";
}

// The kinds are compared as stored text, and one not listed here still gets a row, under the
// catch-all label.
const char* LedgerKindText(const std::string& kind) {
  if (kind == "first_packet") return "新人红包";
  if (kind == "video_packet") return "视频红包";
  if (kind == "piggy_bank") return "存钱罐领取";
  if (kind == "withdrawal") return "提现";
  if (kind == "withdrawal_refund") return "提现退回";
  return "其他";
}

// A stored document shown readably: indented when it is JSON, as it is otherwise.
std::string Readable(const std::string& body) {
  // With exceptions turned off, a parse failure comes back as a discarded value, not as a throw.
  // The ordered type keeps the keys in the order the document has them.
  auto doc = nlohmann::ordered_json::parse(body, nullptr, false);
  if (doc.is_discarded()) return body;
  // The replace handler keeps dump from throwing on text that is not valid UTF-8.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Walks the header's parts between semicolons and returns the first match, undecoded. For "a=1;
// sid=xy" and the name "sid", the second part is trimmed to "sid=xy" and gives "xy". Asking for
// '=' right after the name keeps "sid2=xy" from matching.
std::optional<std::string> CookieOf(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    const auto first = part.find_first_not_of(' ');
    if (first != std::string::npos) part = part.substr(first);
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
        part[name.size()] == '=') {
      return part.substr(name.size() + 1);
    }
    pos = end + 1;
  }
  return std::nullopt;
}

// A negative maxAge leaves Max-Age out, so the cookie lasts until the browser ends its session; 0
// makes the browser drop it at once. The value is written as it is and must not contain a
// semicolon.
std::string Cookie(const std::string& name, const std::string& value, long long maxAge = -1) {
  std::string out = name + "=" + value + "; Path=/; HttpOnly; SameSite=Strict";
  if (maxAge >= 0) out += "; Max-Age=" + std::to_string(maxAge);
  return out;
}

}  // namespace

// Everything behind the console: its state, route wrappers and pages. httplib runs handlers on a
// pool of threads, so two requests may use these members at the same time.
struct OperatorConsole::Impl {
  Impl(Storage& s, const ServicesSettings& st, const ServerClock& c, const std::string& cdnDir,
       ConfigDocument::Check check)
      : storage(s),
        settings(st),
        clock(c),
        sessions([this] { return clock.NowSeconds(); }),
        config(cdnDir, std::move(check)) {}

  // The storage, settings and clock are held by reference and must outlive the console. The clock
  // is declared before sessions, whose time source reads it.
  Storage& storage;
  const ServicesSettings& settings;
  const ServerClock& clock;
  ConsoleSessions sessions;
  ConfigDocument config;
  httplib::Server server;
  // Joinable from a successful Start until Stop, which uses that as its sign that the server runs.
  std::thread thread;
  int port = 0;

  // Static, so that the exception handler can use it without an Impl. The no-store header keeps
  // pages with player data and form tokens out of caches.
  static void Send(httplib::Response& res, const std::string& html, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    // Nothing but the page itself: no scripts, no outside styles, images or fonts.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                   "frame-ancestors 'none'; base-uri 'none'");
    res.set_content(html, "text/html; charset=utf-8");
  }

  static void Redirect(httplib::Response& res, const std::string& to) {
    // 303 makes the browser fetch the target with GET, so reloading the page that follows does not
    // post the form again.
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
  }

  // Gives nullopt both when the cookie is absent and when its token has no session; callers treat
  // the two alike.
  std::optional<ConsoleSession> SessionOf(const httplib::Request& req) {
    auto token = CookieOf(req, kSessionCookie);
    return token ? sessions.Find(*token) : std::nullopt;
  }

  // A signed-in page: the handler gets the session; others are sent to sign in.
  template <typename Handler>
  auto Page(Handler handler) {
    // The server keeps this lambda with its own copy of the handler. Capturing this is sound
    // because the server is a member of the same Impl, which stays at one address on the heap.
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      auto session = SessionOf(req);
      if (!session) return Redirect(res, "/login");
      handler(req, res, *session);
    };
  }

  // A signed-in form: refused (403) unless it carries the session's CSRF token.
  template <typename Handler>
  auto Form(Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      // The session is looked up before the token is checked, so a form sent after the session has
      // ended leads to the sign-in page and not to a 403.
      auto session = SessionOf(req);
      if (!session) return Redirect(res, "/login");
      // The comparison takes the same time wherever the texts differ, so timing tells nothing
      // about the token.
      if (!Crypto::ConstantTimeEquals(req.get_param_value("csrf"), session->csrf)) {
        return Send(res,
                    services::Page("请求被拒绝",
                                   "<p class=\"bad\">表单已失效(缺少或错误的校验码),请返回刷新后"
                                   "重试。</p>",
                                   &*session),
                    403);
      }
      handler(req, res, *session);
    };
  }

  // Runs once, from the constructor, before the server listens. The two /login routes are
  // registered bare, since nobody has a session there yet; a new page belongs in Page, and a new
  // post that changes something in Form.
  void Register() {
    server.Get("/login", [this](const httplib::Request& req, httplib::Response& res) {
      SignInPage(req, res, "");
    });
    server.Post("/login",
                [this](const httplib::Request& req, httplib::Response& res) { SignIn(req, res); });
    server.Post("/logout", Form([this](const httplib::Request& req, httplib::Response& res,
                                       const ConsoleSession&) {
                  // Closing the session here ends it on the server as well; clearing the cookie
                  // alone would leave the token usable.
                  if (auto token = CookieOf(req, kSessionCookie)) sessions.Close(*token);
                  res.set_header("Set-Cookie", Cookie(kSessionCookie, "", 0));
                  Redirect(res, "/login");
                }));
    server.Get("/", Page([this](const auto&, auto& res, const auto& s) { Overview(res, s); }));
    server.Get("/players",
               Page([this](const auto& req, auto& res, const auto& s) { Players(req, res, s); }));
    server.Get("/player",
               Page([this](const auto& req, auto& res, const auto& s) { Player(req, res, s); }));
    server.Get("/ledger", Page([this](const auto&, auto& res, const auto& s) { Ledger(res, s); }));
    server.Get("/withdrawals", Page([this](const auto& req, auto& res, const auto& s) {
                 Withdrawals(res, s, req.get_param_value("note"));
               }));
    server.Post("/withdrawals/decide",
                Form([this](const auto& req, auto& res, const auto& s) { Decide(req, res, s); }));
    server.Get("/config",
               Page([this](const auto& req, auto& res, const auto& s) { Config(req, res, s); }));
    server.Post("/config", Form([this](const auto& req, auto& res, const auto& s) {
                  SaveConfig(req, res, s);
                }));
  }

  // ---- signing in

  void SignInPage(const httplib::Request& req, httplib::Response& res, const std::string& note,
                  int status = 200) {
    // The sign-in form's own CSRF token: the same random text in a cookie and the form.
    std::string token = CookieOf(req, kSignInCookie).value_or("");
    // A well-formed token is kept, so a second sign-in tab does not make the first one's form
    // stale. Anything but 32 lower-case hex digits is replaced, which is also why the token can go
    // into the form below without escaping.
    if (token.size() != 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos) {
      token = Crypto::RandomHex(16);
      res.set_header("Set-Cookie", Cookie(kSignInCookie, token));
    }
    std::string body;
    if (!note.empty()) body += "<p class=\"bad\">" + Html::Escape(note) + "</p>";
    // With no operators configured no name can match, so the page says why signing in will fail.
    if (settings.consoleOperators.empty()) {
      body += "<p class=\"bad\">服务设置中没有运营账号(console.operators)。</p>";
    }
    body +=
        "<section><form method=\"post\" action=\"/login\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"" +
        token +
        "\">"
        "<p><label>账号 <input type=\"text\" name=\"name\" id=\"name\" autocomplete=\"username\">"
        "</label></p><p><label>密码 <input type=\"password\" name=\"password\" id=\"password\" "
        "autocomplete=\"current-password\"></label></p>"
        "<p><button type=\"submit\" id=\"signin\">登录</button></p></form></section>";
    Send(res, services::Page("登录", body, nullptr), status);
  }

  // Checks the form token first, then the failure limits, and hashes the password last, so refused
  // attempts don't cost a hash. A refusal shows the form again with its own status: 403, 429 or
  // 401.
  void SignIn(const httplib::Request& req, httplib::Response& res) {
    const auto cookie = CookieOf(req, kSignInCookie);
    // The empty test matters because a missing form field reads as empty text, which would
    // otherwise equal an empty cookie.
    if (!cookie || cookie->empty() ||
        !Crypto::ConstantTimeEquals(req.get_param_value("csrf"), *cookie)) {
      return SignInPage(req, res, "表单已失效,请重新登录。", 403);
    }
    const std::string name = req.get_param_value("name");
    const std::string password = req.get_param_value("password");
    // Failures count against both the address and the name, which covers many names tried from one
    // address and one name tried from many. The prefixes keep a name that looks like an address
    // from sharing its count.
    const std::string addressKey = "address:" + req.remote_addr;
    const std::string nameKey = "name:" + name;
    if (!sessions.SignInAllowed(addressKey) || !sessions.SignInAllowed(nameKey)) {
      spdlog::warn("console: sign-in refused for a while after repeated failures");
      return SignInPage(req, res, "登录失败次数过多,请稍后再试。", 429);
    }
    const ConsoleOperator* match = nullptr;
    // The loop does not stop at a match, so of two operators with the same name the later one
    // counts.
    for (const auto& op : settings.consoleOperators) {
      if (op.name == name) match = &op;
    }
    // An unknown name costs the same hash as a known one.
    static const std::string decoy = PasswordHash::Make("decoy");
    // Verify must stay on the left: with match tested first, the && would skip the hash for an
    // unknown name. The decoy is hashed once, when the first attempt gets this far.
    const bool ok = PasswordHash::Verify(password, match ? match->passwordHash : decoy) && match;
    if (!ok) {
      sessions.SignInFailed(addressKey);
      sessions.SignInFailed(nameKey);
      // An unknown name and a wrong password get the same words and status, so the answer does not
      // tell which names exist.
      return SignInPage(req, res, "账号或密码错误。", 401);
    }
    sessions.SignInSucceeded(addressKey);
    sessions.SignInSucceeded(nameKey);
    spdlog::info("console: operator {} signed in", match->name);
    // No Max-Age is given, so the browser forgets this cookie when its own session ends.
    res.set_header("Set-Cookie", Cookie(kSessionCookie, sessions.Open(match->name)));
    Redirect(res, "/");
  }

  // ---- pages

  std::string AuditSection() {
    const LedgerTotals t = storage.Totals();
    const bool balanced = t.Balanced();
    // Writes both texts unescaped, so pass it fixed words and numbers only.
    auto row = [](const std::string& what, const std::string& value, bool bad = false) {
      return "<tr><th>" + what + "</th><td" + (bad ? " class=\"bad-cell\"" : "") + ">" + value +
             "</td></tr>";
    };
    auto coins = [](long long c) { return std::to_string(c) + " 券(" + Html::Yuan(c) + " 元)"; };
    // Refunds cancel withdrawals: with 1000 granted, 300 withdrawn and 100 refunded, left is 1000
    // - 200 = 800, which must equal balances plus piggy banks, say 700 + 100.
    const long long left = t.grants - (t.withdrawn - t.refunded);
    const long long right = t.balances + t.heldBack;
    std::string out = "<section><h2>账本核对</h2>";
    out += balanced ? "<p class=\"ok\" id=\"audit\">账本平衡:发放 − 提现 = 余额 + 存钱罐</p>"
                    : "<p class=\"bad\" id=\"audit\">账本不平衡!</p>";
    out += "<table>";
    out += row("玩家", std::to_string(t.players));
    out += row("红包发放(含存钱罐)", coins(t.grants));
    out += row("提现扣款", coins(t.withdrawn));
    out += row("审核退回", coins(t.refunded));
    out += row("发放 − 提现", coins(left), left != right);
    out += row("玩家余额", coins(t.balances));
    out += row("存钱罐", coins(t.heldBack));
    out += row("余额 + 存钱罐", coins(right), left != right);
    // Cross-checks the withdrawal records against the ledger: in the same example they must add up
    // to 300 - 100 = 200.
    out += row("提现记录合计(未退回)", coins(t.recordedWithdrawals),
               t.recordedWithdrawals != t.withdrawn - t.refunded);
    out += row("审核中", std::to_string(t.underReviewCount) + " 笔," + coins(t.underReviewCoins));
    out += row("账目不符的玩家", std::to_string(t.mismatchedPlayers), t.mismatchedPlayers != 0);
    out += "</table></section>";
    return out;
  }

  void Overview(httplib::Response& res, const ConsoleSession& s) {
    // The search form uses GET and changes nothing, so it carries no CSRF token.
    std::string body =
        "<section><p>提现方式:" + std::string(settings.withdrawalReview ? "人工审核" : "自动到账") +
        "。</p><form method=\"get\" action=\"/players\"><input type=\"text\" "
        "name=\"q\" placeholder=\"玩家 id、昵称或 openId\"> <button "
        "type=\"submit\">查找玩家</button></form></section>";
    body += AuditSection();
    Send(res, services::Page("概览", body, &s));
  }

  void Players(const httplib::Request& req, httplib::Response& res, const ConsoleSession& s) {
    std::string q = req.get_param_value("q");
    if (q.size() > kMaxSearchBytes) q.resize(kMaxSearchBytes);
    std::string body =
        "<section><form method=\"get\" action=\"/players\"><input type=\"text\" "
        "name=\"q\" id=\"q\" value=\"" +
        Html::Escape(q) +
        "\" placeholder=\"玩家 id、昵称或 openId\"> <button type=\"submit\" "
        "id=\"search\">查找</button></form></section>";
    // Without a search text the page shows the form alone and does not query the storage.
    if (!q.empty()) {
      const auto users = storage.FindUsers(q, kListLimit);
      body += "<section><table id=\"players\"><tr><th>id</th><th>昵称</th><th>openId</th></tr>";
      for (const auto& u : users) {
        // The id is a number and can go into the link as it is; the nickname and openId are stored
        // text and are escaped.
        const std::string link = "/player?id=" + std::to_string(u.id);
        body += "<tr><td><a href=\"" + link + "\">" + std::to_string(u.id) + "</a></td><td>" +
                Html::Escape(u.nickname) + "</td><td>" + Html::Escape(u.openId) + "</td></tr>";
      }
      body += "</table>";
      if (users.empty()) body += "<p>没有找到玩家。</p>";
      body += "</section>";
    }
    Send(res, services::Page("玩家", body, &s));
  }

  // One table for three uses. withPlayer adds a column linking to the player, left out on the
  // player's own page; a non-null decideAs adds the approve and reject forms with that session's
  // token, which only the review queue asks for.
  std::string WithdrawalRows(const std::vector<WithdrawalEntry>& list, bool withPlayer,
                             const ConsoleSession* decideAs) {
    std::string out = "<table class=\"withdrawals\"><tr><th>编号</th>";
    if (withPlayer) out += "<th>玩家</th>";
    out += "<th>金额</th><th>申请时间</th><th>状态</th><th>处理</th>";
    if (decideAs) out += "<th>审核</th>";
    out += "</tr>";
    for (const auto& w : list) {
      out += "<tr><td>" + std::to_string(w.id) + "</td>";
      if (withPlayer) {
        out += "<td><a href=\"/player?id=" + std::to_string(w.userId) + "\">" +
               std::to_string(w.userId) + "</a></td>";
      }
      out += "<td>" + Html::Yuan(w.coins) + " 元</td><td>" + clock.DateTimeOf(w.createdAt) +
             "</td><td class=\"" + StateClass(w.state) + "\">" + StateText(w.state) +
             (w.reason.empty() ? "" : ":" + Html::Escape(w.reason)) + "</td><td>";
      // While nobody is recorded as having decided, the cell stays empty and decidedAt is not
      // printed.
      if (!w.decidedBy.empty()) {
        out += Html::Escape(w.decidedBy) + " · " + clock.DateTimeOf(w.decidedAt);
      }
      out += "</td>";
      if (decideAs) {
        const std::string id = std::to_string(w.id);
        // Both buttons are named "decision", and the browser sends the value of the pressed one,
        // so one form and one route serve approval and rejection.
        out += "<td><form method=\"post\" action=\"/withdrawals/decide\">" + CsrfField(*decideAs) +
               "<input type=\"hidden\" name=\"id\" value=\"" + id +
               "\"><button type=\"submit\" name=\"decision\" value=\"approve\" id=\"approve-" + id +
               "\">通过</button> <input type=\"text\" name=\"reason\" placeholder=\"驳回理由\" "
               "maxlength=\"60\"> <button class=\"secondary\" type=\"submit\" name=\"decision\" "
               "value=\"reject\" id=\"reject-" +
               id + "\">驳回并退款</button></form></td>";
      }
      out += "</tr>";
    }
    out += "</table>";
    if (list.empty()) out += "<p>没有记录。</p>";
    return out;
  }

  void Player(const httplib::Request& req, httplib::Response& res, const ConsoleSession& s) {
    // An id of 0 counts as no player: the lookup is skipped and the page answers 404.
    const long long id = Storage::IdOf(req.get_param_value("id"));
    const auto user = id ? storage.FindUser(id) : std::nullopt;
    if (!user)
      return Send(res, services::Page("玩家", "<p class=\"bad\">没有这个玩家。</p>", &s), 404);
    const AccountBalance account = storage.Account(id, clock.Today());
    const PlausibleLevel level = storage.Level(id);
    std::string body = "<section><table id=\"account\">";
    body += "<tr><th>id</th><td>" + std::to_string(user->id) + "</td></tr>";
    body += "<tr><th>昵称</th><td id=\"nickname\">" + Html::Escape(user->nickname) + "</td></tr>";
    body += "<tr><th>openId</th><td>" + Html::Escape(user->openId) + "</td></tr>";
    body += "<tr><th>可信关卡</th><td>" + std::to_string(level.level) + "</td></tr>";
    body += "<tr><th>余额</th><td id=\"balance\">" + std::to_string(account.coinTotal) + " 券(" +
            Html::Yuan(account.coinTotal) + " 元)</td></tr>";
    // The piggy bank is kept as two amounts, and the page marks yesterday's as the one that can be
    // claimed: 30 today and 50 from yesterday show as 80 in all, 50 claimable.
    const long long held = account.freezeToday + account.freezeYesterday;
    body += "<tr><th>存钱罐</th><td>" + std::to_string(held) + " 券(今日 " +
            std::to_string(account.freezeToday) + ",可领 " +
            std::to_string(account.freezeYesterday) + ")</td></tr>";
    body += "<tr><th>已提现</th><td>" + std::to_string(account.withdrawnCoins) + " 券(" +
            Html::Yuan(account.withdrawnCoins) + " 元)</td></tr></table></section>";

    // Shows just the first page of the player's withdrawals and passes no session, so nothing can
    // be decided here.
    body += "<section><h2>提现记录</h2>" +
            WithdrawalRows(storage.Withdrawals(id, 1, kListLimit).entries, false, nullptr) +
            "</section>";

    body +=
        "<section><h2>红包与账目</h2><table><tr><th>时间</th><th>类型</th><th>余额变动</th>"
        "<th>存钱罐变动</th></tr>";
    for (const auto& line : storage.LedgerLines(id, kListLimit)) {
      body += "<tr><td>" + clock.DateTimeOf(line.createdAt) + "</td><td>" +
              LedgerKindText(line.kind) + "</td><td>" + std::to_string(line.coins) + "</td><td>" +
              std::to_string(line.freeze) + "</td></tr>";
    }
    body += "</table></section>";

    const auto contents = storage.Contents(id);
    for (int slot = 1; slot <= 3; ++slot) {
      // Slots are numbered from 1 on the page but from 0 in the container: slot 3 is element 2.
      const std::string& doc = contents[static_cast<std::size_t>(slot - 1)];
      // The document is indented first and escaped after; escaped quotes would no longer parse as
      // JSON.
      body += "<section><h2>存档 " + std::to_string(slot) + "</h2><pre>" +
              (doc.empty() ? std::string("(无)") : Html::Escape(Readable(doc))) +
              "</pre></section>";
    }
    Send(res, services::Page("玩家 " + std::to_string(id), body, &s));
  }

  void Ledger(httplib::Response& res, const ConsoleSession& s) {
    Send(res, services::Page("账本", AuditSection(), &s));
  }

  // The note comes from the address, so it is only compared with four known words and never
  // written into the page; any other value shows no message.
  void Withdrawals(httplib::Response& res, const ConsoleSession& s, const std::string& note) {
    std::string body;
    if (note == "done") body += "<p class=\"ok\" id=\"note\">已处理。</p>";
    if (note == "decided") body += "<p class=\"bad\" id=\"note\">这笔提现已被处理过。</p>";
    if (note == "unknown") body += "<p class=\"bad\" id=\"note\">没有这笔提现。</p>";
    if (note == "reason") body += "<p class=\"bad\" id=\"note\">驳回需要填写理由(最多 60 字)。</p>";
    // The queue is shown even with review turned off, since that setting keeps only new
    // withdrawals out of it and earlier ones may still be waiting.
    body += "<section><h2>待审核</h2><p>提现方式:" +
            std::string(settings.withdrawalReview ? "人工审核" : "自动到账(新提现不进入审核)") +
            "</p>" + WithdrawalRows(storage.ReviewQueue(kListLimit), true, &s) + "</section>";
    body += "<section><h2>审核记录</h2>" +
            WithdrawalRows(storage.Decisions(kListLimit), true, nullptr) + "</section>";
    Send(res, services::Page("提现审核", body, &s));
  }

  void Decide(const httplib::Request& req, httplib::Response& res, const ConsoleSession& s) {
    WithdrawalDecision d;
    d.withdrawalId = Storage::IdOf(req.get_param_value("id"));
    const std::string decision = req.get_param_value("decision");
    d.approve = decision == "approve";
    // The name recorded with the decision comes from the session, not from a form field the
    // browser could change.
    d.operatorName = s.operatorName;
    d.reason = req.get_param_value("reason");
    d.now = clock.NowSeconds();
    // Approving needs no reason. Anything else must be exactly "reject" with a reason of 1 to 200
    // bytes; an unknown decision ends with the same note as a missing reason, and storage is not
    // touched.
    if (!d.approve &&
        (decision != "reject" || d.reason.empty() || d.reason.size() > kMaxReasonBytes)) {
      return Redirect(res, "/withdrawals?note=reason");
    }
    // The storage has the last word, so if two operators act on one withdrawal, the later one can
    // be told that it was already decided. Only a decision that took effect is logged.
    const DecisionOutcome outcome = storage.DecideWithdrawal(d);
    if (outcome == DecisionOutcome::kDone) {
      spdlog::info("console: operator {} {} withdrawal {}", s.operatorName,
                   d.approve ? "approved" : "rejected", d.withdrawalId);
    }
    // Each outcome becomes one of the words Withdrawals knows, and an outcome other than the two
    // named here reads as "unknown". Keep the words the same in both places.
    Redirect(res, std::string("/withdrawals?note=") + (outcome == DecisionOutcome::kDone ? "done"
                                                       : outcome == DecisionOutcome::kAlreadyDecided
                                                           ? "decided"
                                                           : "unknown"));
  }

  // The text is passed in, not read here, so that a refused save can show the operator's own edit
  // again while the version line still gives the stored document's number.
  void ConfigPage(httplib::Response& res, const ConsoleSession& s, const std::string& text,
                  const std::string& note, bool good, int status = 200) {
    std::string body;
    if (!note.empty()) {
      body += std::string("<p class=\"") + (good ? "ok" : "bad") + "\" id=\"note\">" +
              Html::Escape(note) + "</p>";
    }
    body += "<section><p>CDN 文档 zh_android/game.json,当前版本 ver = " +
            std::to_string(config.CurrentVersion()) +
            "。保存时按游戏的读取规则校验,ver 自动加一,旧版本保留。</p>"
            "<form method=\"post\" action=\"/config\">" +
            CsrfField(s) + "<textarea name=\"document\" id=\"document\" spellcheck=\"false\">" +
            Html::Escape(text) +
            "</textarea><p><button type=\"submit\" id=\"save\">校验并保存</button></p></form>"
            "</section><section><h2>保留的版本</h2><ul>";
    const std::vector<int> kept = config.KeptVersions();
    for (int v : kept) {
      body += "<li><a href=\"/config?ver=" + std::to_string(v) + "\">ver " + std::to_string(v) +
              "</a></li>";
    }
    body += "</ul>";
    if (kept.empty()) body += "<p>还没有保存过。</p>";
    body += "</section>";
    Send(res, services::Page("配置", body, &s), status);
  }

  // With a ver parameter it shows that kept version read-only; without one it opens the current
  // document in the editor.
  void Config(const httplib::Request& req, httplib::Response& res, const ConsoleSession& s) {
    if (req.has_param("ver")) {
      const std::string v = req.get_param_value("ver");
      const long long version = Storage::IdOf(v);
      // The range check comes before the cast, because an id may be larger than an int holds:
      // 4294967297 could otherwise turn into version 1.
      auto kept = version > 0 && version < 1000000000 ? config.Kept(static_cast<int>(version))
                                                      : std::nullopt;
      if (!kept)
        return Send(res, services::Page("配置", "<p class=\"bad\">没有这个版本。</p>", &s), 404);
      return Send(res,
                  services::Page("配置 ver " + std::to_string(version),
                                 "<section><pre>" + Html::Escape(*kept) + "</pre></section>", &s));
    }
    // When there is no current document to read, the editor opens empty and does not fail.
    ConfigPage(res, s, config.Current().value_or(""), "", true);
  }

  void SaveConfig(const httplib::Request& req, httplib::Response& res, const ConsoleSession& s) {
    const std::string text = req.get_param_value("document");
    std::string error;
    auto saved = config.Save(text, error);
    // A refused document comes back in the editor with the reason and status 422, so the operator
    // can correct it without typing it again.
    if (!saved) {
      return ConfigPage(res, s, text, "游戏不接受这份文档:" + error, false, 422);
    }
    spdlog::info("console: operator {} saved the configuration document as ver {}", s.operatorName,
                 *saved);
    // Reads the document back from config, so the editor holds the stored text with its new ver
    // and not the text that was posted.
    ConfigPage(res, s, config.Current().value_or(""), "已保存为 ver " + std::to_string(*saved),
               true);
  }
};

// Sets up routes, error page and limits, but opens no port; that waits for Start.
OperatorConsole::OperatorConsole(Storage& storage, const ServicesSettings& settings,
                                 const ServerClock& clock, const std::string& cdnDir,
                                 ConfigDocument::Check configCheck)
    : impl_(std::make_unique<Impl>(storage, settings, clock, cdnDir, std::move(configCheck))) {
  impl_->Register();
  // A failing store answers a plain page; the reason goes to the log, never to the browser.
  impl_->server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                         std::exception_ptr failure) {
    // Rethrowing is the way to reach the message inside an exception_ptr; the second catch covers
    // values not derived from std::exception.
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      spdlog::error("console: a page failed: {}", e.what());
    } catch (...) {
      spdlog::error("console: a page failed");
    }
    // No session is at hand in this handler, so the page goes out without navigation.
    Impl::Send(res,
               services::Page("出错了", "<p class=\"bad\">服务暂时出错,请稍后重试。</p>", nullptr),
               500);
  });
  // httplib answers 413 to a body over 8 MiB.
  impl_->server.set_payload_max_length(8 * 1024 * 1024);
  impl_->server.set_keep_alive_max_count(100);
}

// Destroying a std::thread that is still joinable ends the program, so the server is stopped and
// joined first.
OperatorConsole::~OperatorConsole() {
  Stop();
}

// Binding happens on the caller's thread, so a failure can be returned at once and Port is known
// when this returns; just the accept loop moves to the new thread. Don't call it again while
// running: assigning over a joinable thread ends the program.
bool OperatorConsole::Start(const std::string& host, int port, std::string& error) {
  httplib::Server& server = impl_->server;
  if (port == 0) {
    impl_->port = server.bind_to_any_port(host);
  } else if (server.bind_to_port(host, port)) {
    impl_->port = port;
  } else {
    impl_->port = -1;
  }
  // Covers both ways of binding, since bind_to_any_port gives a negative number on failure. The
  // message names the port asked for.
  if (impl_->port <= 0) {
    error = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  // The reference stays valid for the thread's whole life, because Stop joins it before Impl is
  // destroyed.
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  return true;
}

void OperatorConsole::Stop() {
  // Makes Stop harmless before Start, after a failed Start and when called twice, as the
  // destructor does after an explicit Stop.
  if (!impl_->thread.joinable()) return;
  // Makes listen_after_bind return; without it the join below would wait forever.
  impl_->server.stop();
  impl_->thread.join();
}

// 0 before Start and not positive after a failed one; Stop does not reset it.
int OperatorConsole::Port() const {
  return impl_->port;
}

}  // namespace services
