/*
 * Takes each request through route lookup, field parsing and, for signed routes, authentication
 * and the store's replay memory, before its reply is sent. Dispatch handles what needs no session
 * and passes signed requests to Admit; open ones go straight to Run. A shared Pending carries the
 * request, its decoded fields and the exchange across threads, and lives as long as a task or
 * callback holds it. The order matters for writes: their handler runs only after the store has
 * accepted the nonce.
 */
#include "services/ApiRouter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "services/Crypto.h"
#include "services/SignedToken.h"

namespace services {
namespace {

// The result points into the given fields and is valid only while they stay unchanged.
const std::string* FindField(const FormFields& fields, const std::string& key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Lookups return the first match and the signature sorts fields by name, so a repeated name would
// be ambiguous in both; Dispatch refuses such requests.
bool HasDuplicateKeys(const FormFields& fields) {
  std::vector<std::string> keys;
  keys.reserve(fields.size());
  for (const auto& f : fields) keys.push_back(f.first);
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

const std::string* ApiCall::Query(const std::string& key) const {
  return FindField(query, key);
}

const std::string* ApiCall::Form(const std::string& key) const {
  return FindField(form, key);
}

ApiRouter::ApiRouter(Storage& storage, const ServicesSettings& settings, const ServerClock& clock)
    : storage_(storage), settings_(settings), clock_(clock) {}

// A request between its checks and its answer.
struct ApiRouter::Pending {
  explicit Pending(ApiRequest r, Exchange e) : request(std::move(r)), exchange(std::move(e)) {}
  ApiRequest request;
  // Refers to the request member of this same object, so a Pending must not be copied or moved; it
  // is passed on by shared pointer.
  ApiCall call{request};
  Exchange exchange;
  const Route* route = nullptr;
};

// Routes must all be added before requests are dispatched: routes_ has no lock, and a Pending
// keeps a pointer into the vector that grows here.
void ApiRouter::Add(const std::string& method, const std::string& path, Access access, Body body,
                    Work work, Handler handler) {
  routes_[path].push_back(Route{method, access, body, work, std::move(handler)});
}

void ApiRouter::Dispatch(ApiRequest incoming, Exchange exchange) {
  auto pending = std::make_shared<Pending>(std::move(incoming), std::move(exchange));
  const ApiRequest& request = pending->request;
  auto answer = [&](ApiReply reply) { pending->exchange.respond(std::move(reply)); };
  auto found = routes_.find(request.path);
  if (found == routes_.end()) return answer(ApiReply::Error(ApiCode::kNotFound, "接口不存在", 404));
  // HEAD is served by the GET route.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const Route* route = nullptr;
  std::string allowed;
  // Runs through every route of the path even after a match, because a refusal lists all the
  // methods in its Allow header, such as "GET, POST".
  for (const auto& r : found->second) {
    if (r.method == method) route = &r;
    allowed += (allowed.empty() ? "" : ", ") + r.method;
  }
  if (route == nullptr) {
    ApiReply reply = ApiReply::Error(ApiCode::kWrongMethod, "不支持的请求方法", 405);
    reply.headers.emplace_back("Allow", allowed);
    return answer(std::move(reply));
  }

  pending->route = route;
  ApiCall& call = pending->call;
  call.nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch())
          .count();
  // Derived from nowMs rather than a second clock reading, so the two cannot fall in different
  // seconds.
  call.now = call.nowMs / 1000;
  std::size_t question = request.target.find('?');
  std::string_view rawQuery;
  if (question != std::string::npos)
    rawQuery = std::string_view(request.target).substr(question + 1);
  auto query = UrlCodec::ParseFields(rawQuery, false);
  if (!query || HasDuplicateKeys(*query)) {
    return answer(ApiReply::Error(ApiCode::kBadRequest, "请求参数格式错误", 400));
  }
  call.query = std::move(*query);

  // An empty body is accepted without a Content-Type and leaves the form empty. A kRaw body passes
  // through neither branch and reaches the handler as sent.
  if (route->body == Body::kForm && !request.body.empty()) {
    const std::string type = ToLower(request.Header("Content-Type"));
    // Matches the start only, so a suffix such as "; charset=utf-8" is allowed.
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0) {
      return answer(ApiReply::Error(ApiCode::kBadRequest, "请求内容格式错误", 400));
    }
    auto form = UrlCodec::ParseFields(request.body, true);
    if (!form || HasDuplicateKeys(*form)) {
      return answer(ApiReply::Error(ApiCode::kBadRequest, "请求内容格式错误", 400));
    }
    call.form = std::move(*form);
  } else if (route->body == Body::kNone && !request.body.empty()) {
    return answer(ApiReply::Error(ApiCode::kBadRequest, "请求内容格式错误", 400));
  }

  // A store whose reads may wait gets every call off the I/O threads.
  const bool readsWait = storage_.ReadsWait();
  if (route->access == Access::kOpen) {
    // Handlers of open read routes run right here on the calling thread; the rest go to the worker
    // pool because they may block.
    if (route->work == Work::kRead && !readsWait) return Run(pending);
    auto offload = pending->exchange.offload;
    return offload([this, pending] { Run(pending); });
  }
  if (readsWait) {
    auto offload = pending->exchange.offload;
    return offload([this, pending] { Admit(pending); });
  }
  Admit(pending);
}

void ApiRouter::Admit(std::shared_ptr<Pending> pending) {
  // Stays valid after the callback below takes over the shared pointer, since that callback keeps
  // the same Pending alive.
  ApiCall& call = pending->call;
  long long ts = 0, nonce = 0;
  std::string tokenHash;
  std::optional<ApiReply> refusal;
  // A read endpoint on a store whose reads never wait is answered here, from the snapshot its
  // checks read; the answer goes out once the replay memory has taken the request. (Reads change
  // nothing: a replay's answer is made in vain, and dropped.)
  const bool answerHere = pending->route->work == Work::kRead && !storage_.ReadsWait();
  std::optional<ApiReply> answer;
  {
    // The block ends the read group before RememberRequest is called; the group spans the session
    // lookup and the handler, so both read the same snapshot.
    auto group = answerHere ? storage_.GroupReads() : nullptr;
    try {
      refusal = Authenticate(call, ts, nonce, tokenHash);
    } catch (const std::exception& e) {
      spdlog::error("services: {} {} failed: {}", pending->request.method, pending->request.path,
                    e.what());
      refusal = ApiReply::Error(ApiCode::kServerError, "服务器繁忙,请稍后再试", 500);
    }
    if (!refusal && answerHere) answer = Handle(*pending);
  }
  // A refused request never reaches the replay memory, so its nonce is not used up.
  if (refusal) return pending->exchange.respond(std::move(*refusal));
  // The signature binds ts and nc, so one accepted (player, ts, nc) catches every replay; it is
  // kept in the store past the window, so a restart or another process refuses it too.
  storage_.RememberRequest(
      tokenHash, call.userId, ts, nonce, kWindowSeconds + 1, call.now,
      [this, pending = std::move(pending),
       answer = std::move(answer)](std::optional<RequestCheck> check) mutable {
        // No result means the store could not tell whether this is a replay, so the request is
        // refused instead of run.
        if (!check) {
          return pending->exchange.respond(
              ApiReply::Error(ApiCode::kServerError, "服务器繁忙,请稍后再试", 500));
        }
        if (*check == RequestCheck::kReplayed)
          return pending->exchange.respond(ApiReply::Error(ApiCode::kReplayed, "重复的请求"));
        // The store may report the token signed out although Authenticate found its session a
        // moment earlier.
        if (*check == RequestCheck::kSignedOut) return pending->exchange.respond(SignedOut());
        if (answer) return pending->exchange.respond(std::move(*answer));
        // Off the store's writer thread, to where the endpoint's work belongs.
        auto& exchange = pending->exchange;
        // Only requests without a prepared answer get here. Writes, and reads that may wait, need
        // a worker because they can block. The nonce is spent by now, so a client whose handler
        // fails has to sign a new request.
        const bool onWorker = pending->route->work == Work::kWrite || storage_.ReadsWait();
        (onWorker ? exchange.offload : exchange.resume)([this, pending] { Run(pending); });
      });
}

ApiReply ApiRouter::Handle(Pending& pending) {
  try {
    return pending.route->handler(pending.call);
  } catch (const std::exception& e) {
    // The log gets the method, path and error text, not the query, headers or body.
    spdlog::error("services: {} {} failed: {}", pending.request.method, pending.request.path,
                  e.what());
    return ApiReply::Error(ApiCode::kServerError, "服务器繁忙,请稍后再试", 500);
  }
}

void ApiRouter::Run(const std::shared_ptr<Pending>& pending) {
  pending->exchange.respond(Handle(*pending));
}

// Sent with HTTP status 200; the client recognises it by the code in the envelope.
ApiReply ApiRouter::SignedOut() {
  return ApiReply::Error(ApiCode::kNotSignedIn, "登录已失效,请重新登录");
}

// Checks run in the order token, header format, time window, package, signature, and the first
// failure decides the reply. The outputs are usable only when nullopt is returned, since some are
// set before later checks can refuse.
std::optional<ApiReply> ApiRouter::Authenticate(ApiCall& call, long long& ts, long long& nonce,
                                                std::string& tokenHash) {
  const ApiRequest& request = call.request;
  const std::string authorization = request.Header("Authorization");
  static const std::string kBearer = "Bearer ";
  // Requires a token of 1 to 128 characters after the prefix.
  if (authorization.rfind(kBearer, 0) != 0 || authorization.size() == kBearer.size() ||
      authorization.size() > kBearer.size() + 128) {
    return SignedOut();
  }
  // Sessions are looked up by the token's hash; the token itself is not handed to the store.
  tokenHash = Crypto::Sha256Hex(authorization.substr(kBearer.size()));
  auto session = storage_.FindSession(tokenHash);
  if (!session) return SignedOut();

  const std::string tsText = request.Header("ts");
  const std::string nonceText = request.Header("nc");
  const std::string signature = ToLower(request.Header("sg"));
  auto tsValue = SignedToken::ParseUnsigned(tsText, 12);
  auto nonceValue = SignedToken::ParseUnsigned(nonceText, 9);
  if (!tsValue || !nonceValue || signature.empty()) {
    return ApiReply::Error(ApiCode::kBadSignature, "签名校验失败");
  }
  ts = *tsValue;
  nonce = *nonceValue;
  // Both ends are included: with now at 10000, timestamps from 9700 to 10300 pass.
  if (ts < call.now - kWindowSeconds || ts > call.now + kWindowSeconds) {
    return ApiReply::Error(ApiCode::kStaleRequest, "请求时间无效,请校准时间后重试");
  }
  const std::string* packageName = call.Query("pn");
  if (packageName == nullptr || *packageName != settings_.packageId) {
    return ApiReply::Error(ApiCode::kWrongPackage, "应用不匹配");
  }

  std::vector<const std::pair<std::string, std::string>*> sorted;
  sorted.reserve(call.query.size());
  for (const auto& field : call.query) sorted.push_back(&field);
  // Names are unique by now, so sorting by name alone gives one definite order whatever order the
  // client sent.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string text;
  text.reserve(128);
  // Uses the header texts as sent, because reprinting the parsed numbers could drop leading zeros
  // and change the digest. For nonce 7, time 1000 and fields pn=x and a=1 the text is
  // "nonce=7&timestamp=1000&a=1&pn=x&key=" followed by the Base64 signing key. Field names and
  // values are the decoded ones.
  text.append("nonce=").append(nonceText).append("&timestamp=").append(tsText).append("&");
  for (const auto* field : sorted)
    text.append(field->first).append("=").append(field->second) += '&';
  text.append("key=").append(Crypto::Base64Encode(session->signingKey));
  // The comparison takes the same time wherever the digests differ, so timing does not show how
  // much of a guess was right.
  if (!Crypto::ConstantTimeEquals(Crypto::Md5Hex(text), signature)) {
    return ApiReply::Error(ApiCode::kBadSignature, "签名校验失败");
  }
  // Set only once every check has passed; Admit files the nonce under this player and handlers
  // read it as the caller.
  call.userId = session->userId;
  return std::nullopt;
}

}  // namespace services
