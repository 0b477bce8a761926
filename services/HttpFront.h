// The services' asynchronous HTTP/1.1 front on Boost.Beast and Boost.Asio: a few I/O threads,
// each with a loop of its own, carry thousands of keep-alive connections, with time-outs for
// idle, slow-header and slow-body clients. The handler gets each request on its I/O thread and
// sends work that may block to a small worker pool; the reply is written back on the
// connection's thread. Stopping finishes the requests under way.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "services/ApiReply.h"
#include "services/ApiRequest.h"

namespace services {

struct HttpLimits {
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxFormBodyBytes = 8 * 1024;  // application/x-www-form-urlencoded bodies
  // A keep-alive connection waiting for the first byte of its next request.
  std::chrono::milliseconds idleTimeout{60'000};
  // From a request's first byte to the end of its header, and then for its body.
  std::chrono::milliseconds headerTimeout{10'000};
  std::chrono::milliseconds bodyTimeout{30'000};
  std::chrono::milliseconds writeTimeout{30'000};
};

class HttpFront {
 public:
  // Takes one request on its I/O thread; must neither block nor throw, and answers through
  // the exchange.
  using Handler = std::function<void(ApiRequest, ApiExchange)>;
  // The "Date" header every reply carries.
  using DateSource = std::function<std::string()>;
  // Opened around each burst of work an I/O loop runs at once (the requests that arrived
  // together, the answers that came back together), closed after it; see SetBurstScope.
  using BurstScope = std::function<std::shared_ptr<void>()>;

  HttpFront(Handler handler, DateSource date, HttpLimits limits, int ioThreads, int workerThreads);
  ~HttpFront();  // stops
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Before Start: what each burst runs inside (the store's read group: the requests of a burst
  // read one snapshot).
  void SetBurstScope(BurstScope scope);
  // Binds and listens (port 0 picks a free one); false with the reason in error.
  bool Listen(const std::string& host, int port, std::string& error);
  int Port() const;
  // Starts the I/O threads and accepts connections.
  void Start();
  // Accepts nothing more, closes idle connections, lets the requests under way be answered
  // (within a few seconds), then stops the threads.
  void Stop();
  // Open connections, for tests and the load bench.
  std::size_t Connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
