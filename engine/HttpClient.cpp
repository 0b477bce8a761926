#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpRequest request;
  HttpResponse response;
  bool tooLarge = false;

  ~Transfer() {
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->response.body.size() + n > t->request.maxResponseBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();  // a new reply (after 100-continue or a redirect)
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos) return n;
  std::string name = line.substr(0, colon);
  size_t start = colon + 1;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  t->response.headers.emplace_back(std::move(name), line.substr(start));
  return n;
}

// The curl handle of a transfer, with every option of its request.
void MakeEasy(Transfer& transfer) {
  Transfer* t = &transfer;
  CURL* e = curl_easy_init();
  t->easy = e;
  const HttpRequest& r = t->request;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (r.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
  if (r.connectTimeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(r.connectTimeoutSeconds * 1000));
  if (r.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  if (!r.body.empty() || r.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }
  // Our own headers in the order given; no "Expect: 100-continue" round trip.
  for (auto& [k, v] : r.headers) {
    std::string line = v.empty() ? k + ";" : k + ": " + v;
    t->headerList = curl_slist_append(t->headerList, line.c_str());
  }
  t->headerList = curl_slist_append(t->headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
}

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  for (auto& [k, v] : headers)
    if (EqualsNoCase(k, name)) return v;
  return "";
}

bool HttpResponse::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](auto& h) { return EqualsNoCase(h.first, name); });
}

// Transfers run on a thread of their own: it hands new requests to curl, moves every transfer
// on, and parks the finished ones until the main thread's next Poll runs their callbacks. So a
// frame never waits for a socket, a name lookup or a TLS handshake.
struct HttpClient::Impl {
  CURLM* multi = nullptr;
  std::thread worker;
  std::mutex mutex;
  std::condition_variable replied;  // a transfer moved to finished
  // Shared with the worker, under the mutex.
  std::vector<std::unique_ptr<Transfer>> incoming;  // sent, not yet given to curl
  std::vector<uint64_t> cancels;                    // ids the worker is to drop
  std::vector<std::unique_ptr<Transfer>> finished;  // done, callback still to run
  std::vector<std::unique_ptr<Transfer>> spent;     // delivered, for the worker to free
  bool stop = false;
  // Main thread only.
  uint64_t nextId = 1;
  // Callbacks of the requests sent and neither delivered nor cancelled. They stay on this
  // thread, so whatever they hold is never released on the worker.
  std::unordered_map<uint64_t, HttpClient::Callback> callbacks;
  // Worker only.
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;

  void Run();
};

void HttpClient::Impl::Run() {
  std::vector<std::unique_ptr<Transfer>> added, done, freed;
  std::vector<uint64_t> dropped;
  while (true) {
    {
      std::lock_guard lock(mutex);
      if (stop) return;
      added.swap(incoming);
      dropped.swap(cancels);
      freed.swap(spent);
    }
    freed.clear();  // curl handles of delivered replies, let go here rather than in a frame
    for (auto& t : added) {
      MakeEasy(*t);
      curl_multi_add_handle(multi, t->easy);
      transfers.emplace(t->easy, std::move(t));
    }
    added.clear();
    for (uint64_t id : dropped) {
      for (auto it = transfers.begin(); it != transfers.end(); ++it) {
        if (it->second->id != id) continue;
        curl_multi_remove_handle(multi, it->first);
        transfers.erase(it);
        break;
      }
    }
    dropped.clear();
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = transfers.find(msg->easy_handle);
      if (it == transfers.end()) continue;
      Transfer& t = *it->second;
      if (msg->data.result == CURLE_OK) {
        t.response.ok = true;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
      } else {
        t.response.ok = false;
        t.response.error =
            t.tooLarge ? "reply larger than allowed" : curl_easy_strerror(msg->data.result);
      }
      curl_multi_remove_handle(multi, it->first);
      done.push_back(std::move(it->second));
      transfers.erase(it);
    }
    if (!done.empty()) {
      {
        std::lock_guard lock(mutex);
        for (auto& t : done) finished.push_back(std::move(t));
      }
      replied.notify_all();
    }
    done.clear();
    // Until a socket is ready, one of curl's own timers is due, or Send/Cancel/stop wake it.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  if (impl_->worker.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->stop = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->worker.join();
  }
  for (auto& [easy, t] : impl_->transfers) curl_multi_remove_handle(impl_->multi, easy);
  impl_->transfers.clear();
  impl_->incoming.clear();
  impl_->finished.clear();
  impl_->spent.clear();
  curl_multi_cleanup(impl_->multi);
}

uint64_t HttpClient::Send(HttpRequest request, Callback done) {
  // Only the request is handed over here: the curl handle is made on the transfer thread.
  auto t = std::make_unique<Transfer>();
  t->id = impl_->nextId++;
  t->request = std::move(request);
  const uint64_t id = t->id;
  impl_->callbacks.emplace(id, std::move(done));
  bool wake;
  {
    std::lock_guard lock(impl_->mutex);
    // Requests waiting already mean the worker was woken for them and has not taken them yet:
    // it takes this one with them. So a frame that sends several wakes it once.
    wake = impl_->incoming.empty();
    impl_->incoming.push_back(std::move(t));
  }
  if (!impl_->worker.joinable()) impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
  if (wake) curl_multi_wakeup(impl_->multi);
  return id;
}

void HttpClient::Cancel(uint64_t id) {
  auto callback = impl_->callbacks.find(id);
  if (callback == impl_->callbacks.end()) return;  // delivered, cancelled before, never sent
  const HttpClient::Callback dropped = std::move(callback->second);
  impl_->callbacks.erase(callback);
  std::unique_ptr<Transfer> unsent;
  {
    std::lock_guard lock(impl_->mutex);
    auto& in = impl_->incoming;
    auto it = std::find_if(in.begin(), in.end(), [id](auto& t) { return t->id == id; });
    if (it != in.end()) {
      unsent = std::move(*it);
      in.erase(it);
    } else {
      // The worker drops it; if it finishes first, Poll drops it as no longer live.
      impl_->cancels.push_back(id);
    }
  }
  if (!unsent) curl_multi_wakeup(impl_->multi);
}

void HttpClient::Poll() {
  std::vector<std::unique_ptr<Transfer>> finished;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->finished.empty()) return;
    finished.swap(impl_->finished);
  }
  // Callbacks in the order the transfers finished; they may send new requests or cancel others.
  for (auto& t : finished) {
    auto it = impl_->callbacks.find(t->id);
    if (it == impl_->callbacks.end()) continue;  // cancelled
    const HttpClient::Callback done = std::move(it->second);
    impl_->callbacks.erase(it);
    if (done) done(t->response);
  }
  std::lock_guard lock(impl_->mutex);
  for (auto& t : finished) impl_->spent.push_back(std::move(t));
}

size_t HttpClient::InFlight() const {
  return impl_->callbacks.size();
}

bool HttpClient::WaitForReply(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  return impl_->replied.wait_for(lock, timeout, [this] { return !impl_->finished.empty(); });
}

}  // namespace engine
