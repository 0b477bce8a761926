// Load on the stand-in services over loopback: signed "/account/info" and "/user/content/update"
// requests per second, beside an unsigned CDN document and (with RP_BENCH_STATIC_URL) a static
// file served by nginx for comparison. RP_BENCH_SERVICES_URL points at a running
// rollpaint-services; without it the services run in this process.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "services/Crypto.h"
#include "services/ServicesServer.h"
#include "services/SignedToken.h"

namespace {

using services::Crypto;

// What the load clients talk to. The settings come from the source tree even when a running server
// is used, because clients need the code secret, package id and key part orders; that server must
// use the same values. Its server pointer then stays null.
struct Target {
  std::string baseUrl;
  nlohmann::json settings;
  std::unique_ptr<services::ServicesServer> server;
};

// The static's initialiser runs once and other benchmark threads wait for it, so at most one
// server is started. It lives until the process exits.
Target& SharedTarget() {
  static Target target = [] {
    Target t;
    std::ifstream in(std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json");
    t.settings = nlohmann::json::parse(in);
    if (const char* url = std::getenv("RP_BENCH_SERVICES_URL")) {
      t.baseUrl = url;
    } else {
      services::ServicesOptions options;
      options.dataDir = (std::filesystem::temp_directory_path() / "rp-services-bench").string();
      std::filesystem::remove_all(options.dataDir);
      t.server = std::make_unique<services::ServicesServer>(options);
      if (!t.server->Start()) std::abort();
      t.baseUrl = t.server->BaseUrl();
    }
    return t;
  }();
  return target;
}

// libcurl may deliver a body in several pieces, so each is appended; returning anything but the
// full byte count would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Called by libcurl once per header line. A line without a colon, such as the status line, is
// skipped. Names keep the case they arrive in, and a repeated header keeps its last value.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  auto* headers = static_cast<std::map<std::string, std::string>*>(user);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of("\r\n") + 1);
    (*headers)[line.substr(0, colon)] = value;
  }
  return size * count;
}

// One keep-alive connection and one signed-in player per benchmark thread.
class LoadClient {
 public:
  // Signs a new player in before the timed loop: seals a login code, posts it, and takes the token
  // and signing key from the reply headers. Threads start at spaced nonces: index 0 at 100000,
  // index 1 at 107919.
  explicit LoadClient(int index) : curl_(curl_easy_init()), nonce_(100000 + index * 7919 % 700000) {
    Target& t = SharedTarget();
    std::string account = "bench" + std::to_string(index) + "_" + Crypto::RandomHex(4);
    long long now = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::string code = services::SignedToken::Seal(
        '.', "wx1", {account, "", std::to_string(now), Crypto::RandomHex(8)},
        t.settings["wechatCodeSecret"].get<std::string>());
    std::map<std::string, std::string> headers;
    Send("POST", "/login?pn=" + Pn() + "&v=1.0.4",
         {"Content-Type: application/x-www-form-urlencoded"}, "code=" + code, &headers);
    token_ = headers["tk"];
    auto st = Crypto::Base64Decode(headers["st"]).value_or("");
    std::vector<std::string> parts;
    size_t start = 0;
    // The piece after the last underscore is added below, so six underscores give seven parts.
    // parts[2] names the order in which parts are joined: an order of [4, 0] would make key_
    // parts[4] followed by parts[0].
    for (size_t at; (at = st.find('_', start)) != std::string::npos; start = at + 1) {
      parts.push_back(st.substr(start, at - start));
    }
    parts.push_back(st.substr(start));
    if (parts.size() == 7) {
      for (int slot : t.settings["signingKeyPartOrders"][parts[2]])
        key_ += parts[static_cast<size_t>(slot)];
    }
    tttk_ = Crypto::Base64Encode(key_);
  }
  ~LoadClient() { curl_easy_cleanup(curl_); }

  static std::string Pn() { return SharedTarget().settings["packageId"].get<std::string>(); }

  // Returns the HTTP status, or -1 when the transfer fails, even if a 200 had already arrived. A
  // path is joined to baseUrl, while a URL starting with http is used as is. The handle is reused,
  // so options that differ between requests are set again each time.
  long Send(const std::string& method, const std::string& pathAndQuery,
            const std::vector<std::string>& headers, const std::string& body,
            std::map<std::string, std::string>* replyHeaders = nullptr) {
    body_.clear();
    std::string url =
        (pathAndQuery.rfind("http", 0) == 0 ? "" : SharedTarget().baseUrl) + pathAndQuery;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, replyHeaders ? CollectHeader : nullptr);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, replyHeaders);
    if (method == "POST") {
      // libcurl does not copy this buffer, so body must live until curl_easy_perform returns.
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
      // Needed after the login, which leaves the reused handle set to POST.
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    // An empty Expect header stops libcurl from asking for a 100-continue before larger bodies,
    // which could add a wait to the timing.
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    CURLcode rc = curl_easy_perform(curl_);
    curl_slist_free_all(list);
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return rc == CURLE_OK ? status : -1;
  }

  // A signed request as the game sends it; true when the envelope says 6000.
  bool Signed(const std::string& method, const std::string& path, const std::string& formBody) {
    // Successive nonces: a real client draws them at random, a load client must not repeat one.
    nonce_ = nonce_ >= 899999 ? 100000 : nonce_ + 1;
    long long ts = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // The time and nonce hashed here must equal the ts and nc headers, and pn and v must equal the
    // query's. The key goes into the hash but is not sent itself.
    std::string text = "nonce=" + std::to_string(nonce_) + "&timestamp=" + std::to_string(ts) +
                       "&pn=" + Pn() + "&v=1.0.4&key=" + tttk_;
    std::vector<std::string> headers = {
        method == "POST" ? "Content-Type: application/x-www-form-urlencoded"
                         : "Content-Type: application/json;charset=utf-8",
        "ts: " + std::to_string(ts), "nc: " + std::to_string(nonce_), "sg: " + Crypto::Md5Hex(text),
        "Authorization: Bearer " + token_};
    if (Send(method, path + "?pn=" + Pn() + "&v=1.0.4", headers, formBody) != 200) return false;
    // HTTP 200 is not enough: the envelope's own code decides. The search expects compact JSON,
    // with no space after the colon.
    return body_.find("\"code\":6000") != std::string::npos;
  }

  const std::string& Body() const { return body_; }

 private:
  CURL* curl_;
  int nonce_;
  std::string token_;
  std::string key_;
  std::string tttk_;
  std::string body_;
};

void RunSigned(benchmark::State& state, const char* method, const char* path, std::string body) {
  LoadClient client(state.thread_index());
  long long failures = 0;
  for (auto _ : state) {
    if (!client.Signed(method, path, body)) ++failures;
  }
  state.SetItemsProcessed(state.iterations());
  // Averaged over the threads: with 8 threads, 8 failures in one of them alone show as 1.
  state.counters["failures"] =
      benchmark::Counter(static_cast<double>(failures), benchmark::Counter::kAvgThreads);
}

void BM_SignedAccountInfo(benchmark::State& state) {
  RunSigned(state, "GET", "/account/info", "");
}

void BM_SignedContentUpdate(benchmark::State& state) {
  std::string doc =
      R"({"userSave":{"userUniqueID":"bench","curLevel":42,"curLevel_Copy":42,"checkinDays":3,"musicState":1,"soundState":1,"vibratorState":1,"totalPacketGetSucceedNum":17,"ecpmValue":"12.5","userLastLoginDay":"2024-05-01"}})";
  // The body is form-encoded, so the JSON is percent-escaped first: a quote becomes %22.
  char* escaped = curl_easy_escape(nullptr, doc.c_str(), static_cast<int>(doc.size()));
  std::string body = std::string("content1=") + escaped;
  curl_free(escaped);
  RunSigned(state, "POST", "/user/content/update", body);
}

void RunGet(benchmark::State& state, const std::string& url) {
  // This signs in too, although the GETs are unsigned, so the services must be reachable even for
  // the nginx comparison. Indexes from 1000 keep these account names apart from the signed runs.
  LoadClient client(1000 + state.thread_index());
  long long failures = 0;
  for (auto _ : state) {
    if (client.Send("GET", url, {}, "") != 200) ++failures;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["failures"] =
      benchmark::Counter(static_cast<double>(failures), benchmark::Counter::kAvgThreads);
}

void BM_CdnDocument(benchmark::State& state) {
  RunGet(state, "/zh_android/update.json?t=1");
}

void BM_NginxStaticFile(benchmark::State& state) {
  const char* url = std::getenv("RP_BENCH_STATIC_URL");
  if (url == nullptr) {
    state.SkipWithError("set RP_BENCH_STATIC_URL to a static file served by nginx");
    for (auto _ : state) {
    }
    return;
  }
  RunGet(state, url);
}

}  // namespace

// Runs with 1, 2, 4 and 8 threads. Rates use wall time, since CPU time would leave out the waiting
// on the socket.
BENCHMARK(BM_SignedAccountInfo)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SignedContentUpdate)->ThreadRange(1, 8)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CdnDocument)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_NginxStaticFile)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
