// HTTP on libcurl's multi interface. The transfers run on a thread of the client's own, so no
// frame waits for a socket or a handshake; completions arrive as callbacks on the main thread,
// from the Poll of each frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;        // sent in this order
  std::string body;           // attached when not empty
  double timeoutSeconds = 0;  // whole request; 0 = no limit of its own
  double connectTimeoutSeconds = 10;
  size_t maxResponseBytes = 16 * 1024 * 1024;
};

struct HttpResponse {
  bool ok = false;    // a complete HTTP reply arrived (any status)
  std::string error;  // what went wrong when !ok
  long status = 0;
  HttpHeaders headers;  // of the final reply, in arrival order
  std::string body;
  // The first header of that name, compared without case; "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class HttpClient {
 public:
  // Gets the reply itself, which it may keep by moving from it.
  using Callback = std::function<void(HttpResponse&)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request; the callback runs from a later Poll. Returns its id.
  uint64_t Send(HttpRequest request, Callback done);
  // Drops a request; its callback never runs.
  void Cancel(uint64_t id);
  // Runs the callbacks of the transfers that finished since the last Poll.
  void Poll();
  // Requests sent whose callback has not run yet (cancelled ones excluded).
  size_t InFlight() const;
  // Waits up to timeout for a transfer to finish (at once when one has since the last Poll);
  // whether one has.
  bool WaitForReply(std::chrono::nanoseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
