#include "services/HttpFront.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/UrlCodec.h"

namespace services {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr const char* kJsonType = "application/json;charset=utf-8";
constexpr std::chrono::seconds kStopGrace{5};
// Connections taken in at most at once, beyond the one an accept completed with.
constexpr int kAcceptBurst = 256;

class Connection;

// Work handed to one I/O loop from other threads. Tasks that arrive while the loop has not yet
// run the last ones join them, so a burst (a replay write answering many requests) wakes the
// loop once instead of once a task.
struct LoopInbox {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  bool scheduled = false;
};

// What the front and its connections share.
struct FrontState {
  // One loop per I/O thread: a connection lives on one, so its steps never need a lock.
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::vector<std::unique_ptr<LoopInbox>> inboxes;  // one per loop
  HttpFront::Handler handler;
  HttpFront::DateSource date;
  HttpFront::BurstScope burstScope;
  HttpLimits limits;
  std::unique_ptr<net::thread_pool> workers;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::condition_variable drained;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
};

// Runs task on loop i, from any thread; the tasks that gather before the loop comes to them run
// together, in one burst scope.
void RunOnLoop(const std::shared_ptr<FrontState>& state, std::size_t i,
               std::function<void()> task) {
  LoopInbox& inbox = *state->inboxes[i];
  {
    std::lock_guard lock(inbox.mutex);
    inbox.tasks.push_back(std::move(task));
    if (inbox.scheduled) return;
    inbox.scheduled = true;
  }
  net::post(*state->loops[i], [state, i] {
    LoopInbox& box = *state->inboxes[i];
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(box.mutex);
      tasks.swap(box.tasks);
      box.scheduled = false;
    }
    const auto scope = state->burstScope ? state->burstScope() : nullptr;
    for (auto& t : tasks) t();
  });
}

bool IsFormBody(const http::request_parser<http::string_body>::value_type& req) {
  auto type = req[http::field::content_type];
  static constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  return type.size() >= kForm.size() && beast::iequals(type.substr(0, kForm.size()), kForm);
}

// One client connection: reads requests one after another, each within its time-outs, hands
// them to the workers and writes the replies. All of it runs on the connection's strand.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<FrontState> state, std::size_t loop)
      : state_(std::move(state)), loop_(loop), stream_(std::move(socket)) {}

  ~Connection() {
    std::lock_guard lock(state_->mutex);
    state_->connections.erase(this);
    state_->drained.notify_all();
  }

  void Start() {
    {
      std::lock_guard lock(state_->mutex);
      state_->connections.emplace(this, weak_from_this());
    }
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }

  // From Stop(): a connection between requests closes now; one answering finishes first.
  void Shutdown() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (self->phase_ != Phase::kBusy) self->Close();
    });
  }

 private:
  enum class Phase { kIdle, kReading, kBusy, kClosed };

  void WaitForRequest() {
    if (state_->stopping) return Close();
    phase_ = Phase::kIdle;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(state_->limits.maxHeaderBytes));
    parser_->body_limit(state_->limits.maxBodyBytes);
    if (buffer_.size() > 0) return ReadHeader();  // the next request is here already
    stream_.expires_after(state_->limits.idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    phase_ = Phase::kReading;
    stream_.expires_after(state_->limits.headerTimeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    auto& req = parser_->get();
    if (IsFormBody(req)) {
      if (parser_->content_length() && *parser_->content_length() > state_->limits.maxFormBodyBytes)
        return Refuse(413, ApiCode::kTooLarge, "请求内容过大");
      parser_->body_limit(state_->limits.maxFormBodyBytes);
    } else if (parser_->content_length() &&
               *parser_->content_length() > state_->limits.maxBodyBytes) {
      return Refuse(413, ApiCode::kTooLarge, "请求内容过大");
    }
    if (parser_->is_done()) return Dispatch();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(state_->limits.writeTimeout);
      net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                       [self = shared_from_this()](beast::error_code wec, std::size_t) {
                         if (wec) return self->Close();
                         self->ReadBody();
                       });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    stream_.expires_after(state_->limits.bodyTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->OnReadError(ec);
                       self->Dispatch();
                     });
  }

  void OnReadError(beast::error_code ec) {
    if (ec == http::error::body_limit) return Refuse(413, ApiCode::kTooLarge, "请求内容过大");
    // A request that does not parse is answered; a client that went away or took too long is
    // just closed.
    const bool parseError =
        ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message;
    if (parseError && phase_ == Phase::kReading) {
      return Refuse(400, ApiCode::kBadRequest, "请求无效");
    }
    Close();
  }

  void Dispatch() {
    phase_ = Phase::kBusy;
    stream_.expires_never();
    auto req = parser_->release();
    parser_.reset();
    ApiRequest request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    std::string_view path(request.target);
    path = path.substr(0, path.find('?'));
    auto decoded = UrlCodec::Decode(path, false);
    if (!decoded || decoded->empty() || (*decoded)[0] != '/') {
      return Refuse(400, ApiCode::kBadRequest, "请求无效");
    }
    request.path = std::move(*decoded);
    request.headers.reserve(16);
    for (const auto& field : req) {
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(req.body());
    const bool keepAlive = req.keep_alive();
    const bool head = req.method() == http::verb::head;
    ApiExchange exchange;
    auto self = shared_from_this();
    exchange.respond = [self, keepAlive, head](ApiReply reply) {
      if (self->state_->loops[self->loop_]->get_executor().running_in_this_thread())
        return self->Write(reply, keepAlive, head);
      RunOnLoop(self->state_, self->loop_,
                [self, keepAlive, head, reply = std::move(reply)]() mutable {
                  self->Write(reply, keepAlive, head);
                });
    };
    exchange.offload = [state = state_](ApiExchange::Task task) {
      net::post(*state->workers, std::move(task));
    };
    exchange.resume = [self](ApiExchange::Task task) {
      RunOnLoop(self->state_, self->loop_, std::move(task));
    };
    // Handled with the other requests that arrived in this turn of the loop, in one burst.
    RunOnLoop(
        state_, loop_,
        [state = state_, request = std::move(request), exchange = std::move(exchange)]() mutable {
          state->handler(std::move(request), std::move(exchange));
        });
  }

  // Answers with an error envelope and closes: what follows in the stream cannot be trusted.
  void Refuse(int status, int code, const char* msg) {
    phase_ = Phase::kBusy;
    parser_.reset();
    Write(ApiReply::Error(code, msg, status), false, false);
  }

  // The reply's head is printed into a buffer the connection keeps (its capacity stays from one
  // reply to the next) and sent with the body in one gathered write: a reply allocates nothing
  // of its own in the front, where the header fields of a Beast message each took an allocation
  // and its serializer a good part of the I/O threads' time.
  void Write(const ApiReply& reply, bool keepAlive, bool head) {
    if (phase_ == Phase::kClosed) return;
    if (reply.hangUp) return Close();
    keepAlive_ = keepAlive && !state_->stopping;
    body_ = reply.Body();
    const auto status = static_cast<http::status>(reply.httpStatus);
    head_.assign("HTTP/1.1 ");
    head_.append(std::to_string(reply.httpStatus)).append(" ");
    head_.append(http::obsolete_reason(status)).append("\r\n");
    head_.append("Content-Type: ").append(kJsonType).append("\r\n");
    head_.append("Date: ").append(state_->date()).append("\r\n");
    for (const auto& [name, value] : reply.headers) {
      head_.append(name).append(": ").append(value).append("\r\n");
    }
    if (!keepAlive_) head_.append("Connection: close\r\n");
    head_.append("Content-Length: ").append(std::to_string(body_.size())).append("\r\n\r\n");
    if (head) body_.clear();
    const std::array<net::const_buffer, 2> parts{net::buffer(head_), net::buffer(body_)};
    stream_.expires_after(state_->limits.writeTimeout);
    net::async_write(stream_, parts,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec || !self->keepAlive_) return self->Close();
                       self->WaitForRequest();
                     });
  }

  void Close() {
    if (phase_ == Phase::kClosed) return;
    phase_ = Phase::kClosed;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  std::shared_ptr<FrontState> state_;  // first: the loop outlives the socket
  std::size_t loop_;                   // which of the loops it lives on
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string head_;  // the reply being written: its status line and header fields
  std::string body_;
  bool keepAlive_ = true;
  Phase phase_ = Phase::kIdle;
};

}  // namespace

struct HttpFront::Impl {
  std::shared_ptr<FrontState> state = std::make_shared<FrontState>();
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> retryTimer;
  std::vector<std::thread> threads;
  std::size_t nextLoop = 0;
  int port = 0;
  bool running = false;

  ~Impl() {
    retryTimer.reset();
    acceptor.reset();
    // Handlers left on a loop own their connections, which own the state that owns the loops:
    // the loops go here, and what they held with them.
    for (auto& loop : state->loops) loop.reset();
  }

  void Accept() {
    // Connections are dealt to the loops in turn.
    const std::size_t i = nextLoop++ % state->loops.size();
    acceptor->async_accept(*state->loops[i], [this, i](beast::error_code ec, tcp::socket socket) {
      if (state->stopping || !acceptor->is_open()) return;
      if (ec) {
        // Out of descriptors and the like: try again shortly instead of spinning.
        spdlog::warn("services: accept failed: {}", ec.message());
        retryTimer->expires_after(std::chrono::milliseconds(50));
        retryTimer->async_wait([this](beast::error_code) {
          if (!state->stopping) Accept();
        });
        return;
      }
      std::make_shared<Connection>(std::move(socket), state, i)->Start();
      // A crowd connecting at once is taken in here, not one turn of the loop each (the last of
      // a thousand would wait for the loop to come round a thousand times).
      for (int more = 0; more < kAcceptBurst; ++more) {
        const std::size_t next = nextLoop++ % state->loops.size();
        tcp::socket extra(*state->loops[next]);
        beast::error_code none;
        acceptor->accept(extra, none);  // the acceptor does not block: "would block" ends it
        if (none) break;
        std::make_shared<Connection>(std::move(extra), state, next)->Start();
      }
      Accept();
    });
  }
};

HttpFront::HttpFront(Handler handler, DateSource date, HttpLimits limits, int ioThreads,
                     int workerThreads)
    : impl_(std::make_unique<Impl>()) {
  impl_->state->handler = std::move(handler);
  impl_->state->date = std::move(date);
  impl_->state->limits = limits;
  impl_->state->workers =
      std::make_unique<net::thread_pool>(static_cast<std::size_t>(std::max(1, workerThreads)));
  for (int i = 0; i < std::max(1, ioThreads); ++i) {
    impl_->state->loops.push_back(std::make_unique<net::io_context>(1));
    impl_->state->inboxes.push_back(std::make_unique<LoopInbox>());
  }
}

HttpFront::~HttpFront() {
  Stop();
}

void HttpFront::SetBurstScope(BurstScope scope) {
  impl_->state->burstScope = std::move(scope);
}

bool HttpFront::Listen(const std::string& host, int port, std::string& error) {
  beast::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) {
    error = "bad address " + host;
    return false;
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = impl_->acceptor.emplace(*impl_->state->loops.front());
  impl_->retryTimer.emplace(acceptor.get_executor());
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) {
    error = ec.message();
    impl_->acceptor.reset();
    return false;
  }
  impl_->port = acceptor.local_endpoint().port();
  return true;
}

int HttpFront::Port() const {
  return impl_->port;
}

void HttpFront::Start() {
  if (impl_->running || !impl_->acceptor) return;
  impl_->running = true;
  for (auto& loop : impl_->state->loops) {
    // Keeps a loop running while nothing is pending on it, until Stop.
    impl_->work.push_back(net::make_work_guard(*loop));
  }
  net::dispatch(impl_->acceptor->get_executor(), [impl = impl_.get()] { impl->Accept(); });
  for (auto& loop : impl_->state->loops) {
    impl_->threads.emplace_back([io = loop.get()] { io->run(); });
  }
}

void HttpFront::Stop() {
  if (!impl_->running) return;
  impl_->running = false;
  auto& state = *impl_->state;
  state.stopping = true;
  net::dispatch(impl_->acceptor->get_executor(), [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor->close(ignored);
    impl->retryTimer->cancel();
  });
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(state.mutex);
    for (auto& [raw, weak] : state.connections) {
      if (auto c = weak.lock()) open.push_back(std::move(c));
    }
  }
  for (auto& c : open) c->Shutdown();
  open.clear();
  {
    std::unique_lock lock(state.mutex);
    state.drained.wait_for(lock, kStopGrace, [&] { return state.connections.empty(); });
  }
  // The workers finish what they hold before the I/O threads go.
  state.workers->join();
  impl_->work.clear();
  for (auto& loop : state.loops) loop->stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
}

std::size_t HttpFront::Connections() const {
  std::lock_guard lock(impl_->state->mutex);
  return impl_->state->connections.size();
}

}  // namespace services
