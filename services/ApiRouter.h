// Routes requests to the services' endpoints and enforces the request protocol on the signed
// ones: bearer token, signature with the player's key, timestamp window and nonce reuse. A
// request is read and checked where it arrived; endpoints that write run on the worker pool, the
// others where the replay memory's answer lands them. With a store whose reads may wait, all of
// it runs on the worker pool.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/ApiReply.h"
#include "services/ApiRequest.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"
#include "services/UrlCodec.h"

namespace services {

// What an endpoint handler gets: the decoded fields and, for signed calls, the player.
struct ApiCall {
  const ApiRequest& request;
  long long userId = 0;
  long long now = 0;    // server time, Unix seconds
  long long nowMs = 0;  // the same instant in milliseconds
  FormFields query;
  FormFields form;

  // The decoded value of a query (or form) field, or nullptr.
  const std::string* Query(const std::string& key) const;
  const std::string* Form(const std::string& key) const;
};

class ApiRouter {
 public:
  static constexpr long long kWindowSeconds = 300;

  enum class Access { kOpen, kSigned };
  enum class Body { kNone, kForm, kRaw };
  // kWrite endpoints may wait on the store's writer and run on the worker pool; kRead ones only
  // read (which never waits in WAL mode) and run on an I/O thread, unless the store's reads may
  // wait (a database server).
  enum class Work { kRead, kWrite };
  using Handler = std::function<ApiReply(ApiCall&)>;
  using Exchange = ApiExchange;

  ApiRouter(Storage& storage, const ServicesSettings& settings, const ServerClock& clock);

  void Add(const std::string& method, const std::string& path, Access access, Body body, Work work,
           Handler handler);
  // Answers through the exchange; never throws: failures become an error envelope.
  void Dispatch(ApiRequest request, Exchange exchange);

 private:
  struct Route {
    std::string method;
    Access access;
    Body body;
    Work work;
    Handler handler;
  };
  struct Pending;

  // Checks a signed request and has the store remember it, then runs it where its work belongs.
  void Admit(std::shared_ptr<Pending> pending);
  // The checks of a signed request that need no write; when it passes (nullopt), its (ts, nc)
  // and the hash of the token it came with.
  std::optional<ApiReply> Authenticate(ApiCall& call, long long& ts, long long& nonce,
                                       std::string& tokenHash);
  static ApiReply SignedOut();  // the answer to a token that is no session
  // Runs the endpoint here: its reply, or an error envelope for a failure.
  static ApiReply Handle(Pending& pending);
  // Runs the endpoint here and answers.
  void Run(const std::shared_ptr<Pending>& pending);

  Storage& storage_;
  const ServicesSettings& settings_;
  const ServerClock& clock_;
  std::map<std::string, std::vector<Route>> routes_;
};

}  // namespace services
