// The load client of bench/services_load.sh: N keep-alive connections over loopback, each sending
// its next request as soon as the last one is answered, for a fixed time, against either the
// services' signed "/account/info" (one signed-in player per connection, from the WeChat service
// like the game) or a plain GET of a static file. Prints one line: requests/s, latency p50, p99
// and max, the errors, and how many connections were never served.
//
//   bench_services_load_client --url http://127.0.0.1:PORT --connections 128 --seconds 10
//   bench_services_load_client --static http://127.0.0.1:PORT/update.json --connections 128
#include <curl/curl.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServicesBenchKey.h"
#include "services/Crypto.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using services::Crypto;

struct Player {
  std::string token;
  std::string tttk;  // Base64 of the signing key, as the client signs with it
};

// Filled once in main and then shared by reference by the connections, which only read it, so the
// client threads need no lock for it. It must outlive them.
struct Target {
  std::string host;
  std::string port;
  std::string path;  // static file path, or "/account/info"
  bool signedRequests = false;
  std::string packageId;
};

// "http://host:port/path" -> parts.
bool SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& path) {
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0) return false;
  std::string rest = url.substr(scheme.size());
  std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  path = slash == std::string::npos ? "/" : rest.substr(slash);
  std::size_t colon = authority.find(':');
  if (colon == std::string::npos) return false;
  host = authority.substr(0, colon);
  port = authority.substr(colon + 1);
  return true;
}

// Serves both bodies and headers, which libcurl hands over in pieces, so it appends. Returning
// anything but the full byte count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One POST with libcurl; the reply body and, when asked, the reply headers.
std::string Post(const std::string& url, const std::string& contentType, const std::string& body,
                 std::string* headers = nullptr) {
  CURL* curl = curl_easy_init();
  std::string reply;
  curl_slist* list = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // libcurl keeps this pointer without copying the text, so body has to stay alive until the
  // transfer has finished. The header list has the same need and is freed only afterwards.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  if (headers) {
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, headers);
  }
  // The result is not looked at: a failed transfer shows up as an empty or incomplete reply, which
  // SignIn rejects when it parses the body or finds no token.
  curl_easy_perform(curl);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

std::string HeaderValue(const std::string& headers, const std::string& name) {
  // The leading newline keeps the name from matching in the middle of another header or inside a
  // value. The status line comes first, so a real header has a newline before it. The match is
  // case-sensitive.
  std::size_t at = headers.find("\n" + name + ": ");
  if (at == std::string::npos) return "";
  // Skips the newline, the name, the colon and the space: for "tk" that is 2 + 3 = 5 characters.
  // The value then runs up to the line end.
  at += name.size() + 3;
  return headers.substr(at, headers.find_first_of("\r\n", at) - at);
}

// Signs in a fresh player the way the game does: a code from the WeChat service, then /login.
std::optional<Player> SignIn(const std::string& base, const nlohmann::json& settings, int index) {
  auto auth = nlohmann::json::parse(
      Post(base + "/wechat/authorize", "application/json",
           nlohmann::json{{"nickname", "load" + std::to_string(index)}}.dump()),
      nullptr, false);
  // Parsing was told not to throw, so an empty or broken reply arrives here as a non-object and
  // ends the sign-in.
  if (!auth.is_object() || auth.value("code", 0) != 6000) return std::nullopt;
  std::string headers;
  const std::string pn = settings["packageId"];
  // The reply body is dropped because what the player needs is in the headers: "tk" holds the
  // token, and "st" is what the signing key is derived from with the key orders of the settings.
  Post(base + "/login?pn=" + pn + "&v=1.0.4", "application/x-www-form-urlencoded",
       "code=" + auth["records"]["code"].get<std::string>(), &headers);
  Player p;
  p.token = HeaderValue(headers, "tk");
  auto key = ServicesBenchKey::FromSt(HeaderValue(headers, "st"), settings["signingKeyPartOrders"]);
  if (p.token.empty() || !key) return std::nullopt;
  p.tttk = *key;
  return p;
}

// One per client thread, not per connection. A single thread runs all the connections that write
// to it, so the counters need no lock; main merges them after joining.
struct Stats {
  std::vector<double> latenciesMs;
  long long errors = 0;
  std::vector<long long> servedPerConnection;
};

// One connection: request, wait for the reply, again, until the end.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(net::io_context& io, const Target& target, const tcp::resolver::results_type& at,
             std::optional<Player> player, Clock::time_point end, Stats& stats, std::size_t index)
      : stream_(io),
        target_(target),
        at_(at),
        player_(std::move(player)),
        end_(end),
        stats_(stats),
        index_(index) {}

  void Start() {
    stream_.async_connect(at_,
                          [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                            if (ec) {
                              ++self->stats_.errors;
                              return;
                            }
                            self->stream_.socket().set_option(tcp::no_delay(true));
                            self->Next();
                          });
  }

 private:
  void Next() {
    // The deadline is checked only before sending, so a request already under way is still waited
    // for and counted.
    if (Clock::now() >= end_) return;
    // A fresh request drops the previous round's headers. 11 is Beast's notation for HTTP/1.1,
    // where connections stay open by default.
    request_ = {http::verb::get, target_.path, 11};
    request_.set(http::field::host, target_.host);
    if (target_.signedRequests) {
      const std::string query = "pn=" + target_.packageId + "&v=1.0.4";
      request_.target(target_.path + "?" + query);
      const std::string ts = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
      const std::string nc = std::to_string(++nonce_);
      request_.set("ts", ts);
      request_.set("nc", nc);
      // The signed text has the form "nonce=100001&timestamp=1700000000&pn=P&v=1.0.4&key=K". The
      // query part is the same string that goes into the target, and the key enters the hash
      // without being sent itself.
      request_.set("sg", Crypto::Md5Hex("nonce=" + nc + "&timestamp=" + ts + "&" + query +
                                        "&key=" + player_->tttk));
      request_.set(http::field::authorization, "Bearer " + player_->token);
    }
    // Taken after building and signing, so the latency covers sending, the service's work and
    // reading, but not the MD5.
    sentAt_ = Clock::now();
    http::async_write(stream_, request_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->Fail();
                        // The same message object receives every reply, so it is emptied before
                        // the next read.
                        self->response_ = {};
                        http::async_read(self->stream_, self->buffer_, self->response_,
                                         [self](beast::error_code rec, std::size_t) {
                                           if (rec) return self->Fail();
                                           self->Done();
                                         });
                      });
  }

  void Done() {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sentAt_).count();
    bool ok = response_.result() == http::status::ok;
    // A 200 status is not enough for the services, which report their own result code in the body.
    // The prefix test spares parsing JSON, but depends on "code" coming first and without spaces.
    if (ok && target_.signedRequests) ok = response_.body().rfind("{\"code\":6000", 0) == 0;
    if (ok) {
      stats_.latenciesMs.push_back(ms);
      ++stats_.servedPerConnection[index_];
    } else {
      ++stats_.errors;
    }
    // A refused request counts as an error and leaves no latency, yet the connection carries on
    // with the next one.
    Next();
  }

  // Starts nothing new, so a connect, write or read failure retires the connection for the rest of
  // the run and counts as one error.
  void Fail() { ++stats_.errors; }

  beast::tcp_stream stream_;
  const Target& target_;
  tcp::resolver::results_type at_;
  std::optional<Player> player_;
  Clock::time_point end_;
  Stats& stats_;
  // Position among all connections of the run, not among those of one thread.
  std::size_t index_;
  unsigned long long nonce_ = 100000;
  // Kept between replies, because a read may take in bytes beyond the message it completes.
  beast::flat_buffer buffer_;
  http::request<http::empty_body> request_;
  http::response<http::string_body> response_;
  Clock::time_point sentAt_;
};

// Expects ascending values and p from 0 to 1, and rounds the position down: with 200 values, p =
// 0.99 gives 0.99 * 199 = 197.01, so index 197.
double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"load client of the stand-in services"};
  std::string url, staticUrl;
  std::string settingsFile = std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json";
  int connections = 8, threads = 4;
  double seconds = 10;
  cli.add_option("--url", url, "services address (signed /account/info)");
  cli.add_option("--static", staticUrl, "a static file's address instead (plain GET)");
  cli.add_option("--connections", connections)->check(CLI::Range(1, 10000));
  cli.add_option("--threads", threads, "client threads")->check(CLI::Range(1, 64));
  cli.add_option("--seconds", seconds)->check(CLI::PositiveNumber);
  cli.add_option("--settings", settingsFile, "the services' settings (package id, key orders)");
  CLI11_PARSE(cli, argc, argv);

  rlimit files{};
  // Each connection takes a file descriptor, so the soft limit is raised to the hard one. If that
  // fails, the run goes on with the old limit.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  Target target;
  std::string base;
  // The static address wins when both are given. With neither, the empty url fails to split and
  // the usage text is printed.
  if (!SplitUrl(staticUrl.empty() ? url : staticUrl, target.host, target.port, target.path)) {
    std::fprintf(stderr, "give --url http://HOST:PORT or --static http://HOST:PORT/PATH\n");
    return 2;
  }
  std::vector<std::optional<Player>> players(static_cast<std::size_t>(connections));
  if (staticUrl.empty()) {
    std::ifstream in(settingsFile);
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (!settings.is_object()) {
      std::fprintf(stderr, "cannot read %s\n", settingsFile.c_str());
      return 2;
    }
    target.signedRequests = true;
    target.path = "/account/info";
    target.packageId = settings["packageId"];
    base = "http://" + target.host + ":" + target.port;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Sign-ins run one after another before the clock starts, so they do not affect the figures.
    // One failure ends the run.
    for (int i = 0; i < connections; ++i) {
      players[static_cast<std::size_t>(i)] = SignIn(base, settings, i);
      if (!players[static_cast<std::size_t>(i)]) {
        std::fprintf(stderr, "sign-in %d failed\n", i);
        return 1;
      }
    }
  }

  // With no more threads than connections, every io_context gets at least one connection.
  threads = std::min(threads, connections);
  std::vector<std::unique_ptr<net::io_context>> ios;
  std::vector<Stats> stats(static_cast<std::size_t>(threads));
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int t = 0; t < threads; ++t) {
    ios.push_back(std::make_unique<net::io_context>(1));
    // Sized for all connections, so the run-wide index fits; entries served by other threads stay
    // zero.
    stats[static_cast<std::size_t>(t)].servedPerConnection.assign(
        static_cast<std::size_t>(connections), 0);
  }
  for (int i = 0; i < connections; ++i) {
    // Deals connections out in turn: 10 over 4 threads gives 3, 3, 2 and 2.
    const auto t = static_cast<std::size_t>(i % threads);
    tcp::resolver resolver(*ios[t]);
    auto at = resolver.resolve(target.host, target.port);
    std::make_shared<Connection>(*ios[t], target, at, players[static_cast<std::size_t>(i)], end,
                                 stats[t], static_cast<std::size_t>(i))
        ->Start();
  }
  std::vector<std::thread> running;
  // Connects queued by Start complete only from here on. run() returns by itself once its
  // connections have no operation left, so no stop signal is needed.
  for (auto& io : ios) running.emplace_back([&io] { io->run(); });
  for (auto& r : running) r.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  long long errors = 0;
  std::vector<long long> served(static_cast<std::size_t>(connections), 0);
  for (auto& s : stats) {
    all.insert(all.end(), s.latenciesMs.begin(), s.latenciesMs.end());
    errors += s.errors;
    // Only one thread can have a non-zero count for a given connection, so the sum is that count.
    for (std::size_t i = 0; i < served.size(); ++i) served[i] += s.servedPerConnection[i];
  }
  std::sort(all.begin(), all.end());
  // Includes connections that got answers but no successful one.
  const auto starved = std::count(served.begin(), served.end(), 0LL);
  std::printf(
      "connections=%d requests=%zu rps=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f errors=%lld "
      "starved=%ld\n",
      connections, all.size(), static_cast<double>(all.size()) / elapsed, Percentile(all, 0.5),
      Percentile(all, 0.99), all.empty() ? 0.0 : all.back(), errors, static_cast<long>(starved));
  return 0;
}
