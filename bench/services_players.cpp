// The players' load of bench/services_players.sh: N simulated players, each on a keep-alive
// connection of its own, play against the services (or a balancer in front of several service
// processes) with no pause between requests, for a fixed time. A player signs in through the
// WeChat service, then goes round: saves its documents, reads its account, watches a rewarded
// video (an impression and its completion at the stand-in ad network) and claims the video
// packet with the verification id, and every third round withdraws with a captcha solved.
// Almost every request writes. At the end it checks what the players were told against the
// database: every acknowledged document is there, every ledger balances and matches the coupons
// granted and withdrawn, no verification id pays twice and no withdrawal counts twice.
//
//   bench_services_players --url http://127.0.0.1:PORT --players 200 --seconds 60
//                          --settings SERVICES_SETTINGS (--database URL | --data DIR)
//
// Prints one line: requests, requests/s, latency p50/p99/max, errors, and the audit.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoadProgram.h"
#include "ServicesBenchKey.h"
#include "services/Crypto.h"
#include "services/Storage.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using services::Crypto;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Settings {
  std::string packageId;
  json keyOrders;
  std::string tierCode;
};

std::string Encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

struct Reply {
  int status = 0;  // 0: the connection failed
  json envelope;
  http::fields headers;
  int Code() const { return envelope.is_object() ? envelope.value("code", 0) : 0; }
  // The records, an empty object when there are none (a failed request, a null record).
  const json& Records() const {
    static const json kNone = json::object();
    return envelope.is_object() && envelope.contains("records") && envelope["records"].is_object()
               ? envelope["records"]
               : kNone;
  }
};

// What one player did and was told, and how long each answer took.
struct Tally {
  std::vector<double> latenciesMs;
  long long errors = 0;
  long long userId = 0;
  std::string lastDocument;      // the last document acknowledged
  long long grantedCoupons = 0;  // paid at once, acknowledged
  long long grantedFrozen = 0;   // held back, acknowledged
  long long withdrawals = 0;     // acknowledged
  long long withdrawnCoupons = 0;
  std::string firstVerificationId;  // sent again at the end: must not pay twice
  bool signedIn = false;
};

class Player {
 public:
  Player(net::io_context& io, const tcp::resolver::results_type& at, std::string host,
         const Settings& settings, Tally& tally)
      : socket_(io), at_(at), host_(std::move(host)), settings_(settings), tally_(tally) {}

  void Play(Clock::time_point end, int index) {
    if (!SignIn(index)) return;
    for (int round = 0; Clock::now() < end; ++round) {
      SaveDocuments(round);
      Call(http::verb::get, "/account/info", {}, "");
      WatchAndClaim();
      if (round % 3 == 2) Withdraw();
    }
  }

  // After the load: what the services keep for this player.
  void Check() {
    // A spent verification id must pay nothing more.
    if (!tally_.firstVerificationId.empty()) {
      Reply r = Call(http::verb::post, "/redPacket/drawAppoint/v2", {},
                     json{{"amount", "100"}, {"stid", tally_.firstVerificationId}}.dump());
      if (r.Records().value("awardFlag", false)) doublePaid_ = true;
    }
    Reply docs = Call(http::verb::get, "/user/content/info", {}, "");
    documentLost_ = docs.Records().value("content1", "") != tally_.lastDocument;
    Reply account = Call(http::verb::get, "/account/info", {}, "");
    balance_ = account.Records().value("coinTotal", -1LL);
  }

  bool doublePaid_ = false;
  bool documentLost_ = false;
  long long balance_ = -1;

 private:
  bool SignIn(int index) {
    Reply auth = Send(http::verb::post, "/wechat/authorize", "application/json",
                      json{{"nickname", "玩家" + std::to_string(index)}}.dump(), {});
    if (auth.Code() != 6000) return false;
    Reply login = Send(http::verb::post, "/login?pn=" + settings_.packageId + "&v=1.0.4",
                       "application/x-www-form-urlencoded",
                       "code=" + Encode(auth.Records()["code"].get<std::string>()), {});
    if (login.Code() != 6000) return false;
    token_ = std::string(login.headers["tk"]);
    auto key = ServicesBenchKey::FromSt(std::string(login.headers["st"]), settings_.keyOrders);
    if (token_.empty() || !key) return false;
    tttk_ = *key;
    Reply info = Call(http::verb::get, "/user/info", {}, "");
    if (info.Code() != 6000) return false;
    tally_.userId = std::stoll(info.Records()["invitationCode"].get<std::string>());
    tally_.signedIn = true;
    return true;
  }

  void SaveDocuments(int round) {
    const std::string doc =
        json{{"userSave", {{"curLevel", 1 + round / 4}, {"round", round}}}}.dump();
    Reply r = Call(http::verb::post, "/user/content/update", {}, "content1=" + Encode(doc));
    if (r.Code() == 6000) tally_.lastDocument = doc;
  }

  void WatchAndClaim() {
    Reply shown = Send(http::verb::post, "/adnetwork/impression", "application/json",
                       R"({"adUnitId":"reward_unit_1"})", {});
    if (shown.Code() != 6000) return;
    Reply done = Send(http::verb::post, "/adnetwork/complete", "application/json",
                      json{{"impressionId", shown.Records()["impressionId"]}}.dump(), {});
    if (done.Code() != 6000) return;
    const std::string stid = done.Records()["verificationId"];
    // What the video's eCPM pays at most, as the game asks for it.
    const double ecpm = std::stod(shown.Records()["ecpm"].get<std::string>());
    const auto amount = static_cast<long long>(std::floor(ecpm / 1000 * 6.5 * 10000));
    Reply grant = Call(http::verb::post, "/redPacket/drawAppoint/v2", {},
                       json{{"amount", std::to_string(amount)}, {"stid", stid}}.dump());
    if (grant.Records().value("awardFlag", false)) {
      tally_.grantedCoupons += grant.Records()["coinAmount"].get<long long>();
      tally_.grantedFrozen += grant.Records()["coinFreeze"].get<long long>();
      if (tally_.firstVerificationId.empty()) tally_.firstVerificationId = stid;
    }
  }

  void Withdraw() {
    Reply captcha = Call(http::verb::get, "/user/getCaptchaValue", {}, "");
    if (captcha.Code() != 6000) return;
    std::string answer;
    if (captcha.Records().value("needCheck", 0) == 1) {
      // "T_<hex>_<s>": slide to the target.
      auto text = Crypto::Base64Decode(captcha.Records()["captchaValue"].get<std::string>());
      if (!text) return;
      answer = "0.31_0.52_" + text->substr(0, text->find('_'));
      if (Call(http::verb::get, "/user/checkCaptchaValue", {{"captchaValue", answer}}, "").Code() !=
          6000) {
        return;
      }
    }
    Reply w = Call(http::verb::get, "/account/withdraw/create",
                   {{"withdrawCode", settings_.tierCode}, {"captchaValue", answer}}, "");
    if (w.Code() == 6000) {
      ++tally_.withdrawals;
      tally_.withdrawnCoupons += w.Records()["coinAmount"].get<long long>();
    }
  }

  // A signed request: GET fields in the query, or a body (form or JSON by its first byte).
  Reply Call(http::verb method, const std::string& path, const Fields& fields,
             const std::string& body) {
    Fields all = {{"pn", settings_.packageId}, {"v", "1.0.4"}};
    all.insert(all.end(), fields.begin(), fields.end());
    Fields sorted = all;
    std::sort(sorted.begin(), sorted.end());
    const std::string ts = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    // Never the same nonce twice for this player.
    const std::string nc = std::to_string(100000 + (nonce_++ % 800000));
    std::string text = "nonce=" + nc + "&timestamp=" + ts + "&";
    std::string query;
    for (const auto& [k, v] : sorted) text += k + "=" + v + "&";
    for (const auto& [k, v] : all) query += (query.empty() ? "" : "&") + k + "=" + Encode(v);
    text += "key=" + tttk_;
    const char* type = body.empty()          ? "application/json;charset=utf-8"
                       : body.front() == '{' ? "application/json"
                                             : "application/x-www-form-urlencoded";
    return Send(method, path + "?" + query, type, body,
                {{"ts", ts},
                 {"nc", nc},
                 {"sg", Crypto::Md5Hex(text)},
                 {"Authorization", "Bearer " + token_}});
  }

  Reply Send(http::verb method, const std::string& target, const std::string& type,
             const std::string& body, const Fields& headers) {
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, host_);
    req.set(http::field::content_type, type);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (method != http::verb::get) req.body() = body;
    req.prepare_payload();
    Reply reply;
    const auto sent = Clock::now();
    // One reconnect: a balancer or server may close an idle keep-alive connection.
    for (int attempt = 0; attempt < 2 && reply.status == 0; ++attempt) {
      beast::error_code ec;
      if (!socket_.is_open()) {
        net::connect(socket_, at_, ec);
        if (ec) continue;
        socket_.set_option(tcp::no_delay(true));
      }
      http::write(socket_, req, ec);
      http::response<http::string_body> res;
      if (!ec) http::read(socket_, buffer_, res, ec);
      if (ec) {
        socket_.close(ec);
        buffer_.clear();
        continue;
      }
      reply.status = static_cast<int>(res.result_int());
      reply.envelope = json::parse(res.body(), nullptr, false);
      reply.headers = res.base();
      if (!res.keep_alive()) socket_.close(ec);
    }
    tally_.latenciesMs.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    // Refusals the game meets in play (a missed captcha, a withdrawal the balance does not
    // cover) are answers; anything else that is not a success is an error.
    const int code = reply.Code();
    if (reply.status != 200 || (code != 6000 && code != 4300 && code != 7000)) {
      ++tally_.errors;
    }
    return reply;
  }

  tcp::socket socket_;
  tcp::resolver::results_type at_;
  std::string host_;
  const Settings& settings_;
  Tally& tally_;
  beast::flat_buffer buffer_;
  std::string token_;
  std::string tttk_;
  unsigned long long nonce_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"simulated players against the stand-in services"};
  std::string url, settingsFile, database, dataDir;
  int players = 200;
  double seconds = 60;
  cli.add_option("--url", url, "the services or their balancer")->required();
  cli.add_option("--players", players)->check(CLI::Range(1, 5000));
  cli.add_option("--seconds", seconds)->check(CLI::PositiveNumber);
  cli.add_option("--settings", settingsFile, "the services' settings")->required();
  cli.add_option("--database", database, "the services' database, for the audit");
  cli.add_option("--data", dataDir, "the services' data folder (SQLite), for the audit");
  CLI11_PARSE(cli, argc, argv);

  LoadProgram::RaiseFileLimit();
  std::ifstream in(settingsFile);
  const json doc = json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("withdrawTiers") || doc["withdrawTiers"].empty()) {
    std::fprintf(stderr, "cannot read the tiers of %s\n", settingsFile.c_str());
    return 2;
  }
  Settings settings{doc["packageId"], doc["signingKeyPartOrders"],
                    doc["withdrawTiers"][0]["withdrawCode"]};
  const std::string scheme = "http://";
  const std::string authority = url.substr(scheme.size());
  const std::string host = authority.substr(0, authority.find(':'));
  const std::string port = authority.substr(authority.find(':') + 1);

  net::io_context io;
  const auto at = tcp::resolver(io).resolve(host, port);
  std::vector<Tally> tallies(static_cast<std::size_t>(players));
  std::vector<std::unique_ptr<Player>> all;
  for (auto& t : tallies) all.push_back(std::make_unique<Player>(io, at, host, settings, t));
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < players; ++i) {
    threads.emplace_back([&, i] { all[static_cast<std::size_t>(i)]->Play(end, i); });
  }
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> latencies;
  long long errors = 0;
  for (auto& t : tallies) {
    latencies.insert(latencies.end(), t.latenciesMs.begin(), t.latenciesMs.end());
    errors += t.errors;
  }
  std::sort(latencies.begin(), latencies.end());

  // The audit, after the load: the services' answers and the database against the tallies.
  long long lost = 0, unbalanced = 0, mismatched = 0, doublePaid = 0, unsigned_ = 0;
  std::unique_ptr<services::Storage> storage;
  try {
    storage = services::Storage::Open(database, dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot open the database for the audit: %s\n", e.what());
    return 1;
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    Tally& t = tallies[i];
    if (!t.signedIn) {
      ++unsigned_;
      continue;
    }
    all[i]->Check();
    const services::LedgerAudit a = storage->Audit(t.userId);
    lost += all[i]->documentLost_ ? 1 : 0;
    doublePaid += all[i]->doublePaid_ ? 1 : 0;
    if (a.balance != a.ledgerCoins || a.frozen != a.ledgerFrozen) ++unbalanced;
    if (a.balance != t.grantedCoupons - t.withdrawnCoupons || a.frozen != t.grantedFrozen ||
        a.withdrawals != t.withdrawals || all[i]->balance_ != a.balance) {
      ++mismatched;
    }
  }
  const bool passed =
      lost == 0 && unbalanced == 0 && mismatched == 0 && doublePaid == 0 && unsigned_ == 0;
  long long withdrawals = 0, granted = 0;
  for (auto& t : tallies) {
    withdrawals += t.withdrawals;
    granted += t.grantedCoupons + t.grantedFrozen;
  }
  std::printf(
      "players=%d requests=%zu rps=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f errors=%lld "
      "granted=%lld withdrawals=%lld audit=%s lost_documents=%lld unbalanced=%lld "
      "mismatched=%lld paid_twice=%lld not_signed_in=%lld\n",
      players, latencies.size(), static_cast<double>(latencies.size()) / elapsed,
      LoadProgram::Percentile(latencies, 0.5), LoadProgram::Percentile(latencies, 0.99),
      latencies.empty() ? 0.0 : latencies.back(), errors, granted, withdrawals,
      passed ? "passed" : "FAILED", lost, unbalanced, mismatched, doublePaid, unsigned_);
  return passed ? 0 : 1;
}
