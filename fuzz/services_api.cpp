// The game server's request dispatch with requests signed the way the game signs them: one player
// signs in once through the login (with a WeChat code issued under WeChat's secret), then every
// input is one request to any endpoint (or none) with any fields, body and headers, signed with
// the key of that sign-in unless the input asks for a wrong signature, a stale time or a replay.
// Checks: every answer is an envelope (a JSON object with a whole code and a text message);
// no endpoint fails with a server error; a correctly signed request is never refused for its
// signature, time, nonce or token, and a wrongly signed one always is; the player's coupons
// never go below zero.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <future>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/Codec.h"
#include "game/server/CWebRequest.h"
#include "services/AdNetworkApi.h"
#include "services/AntiAddictionApi.h"
#include "services/ApiRouter.h"
#include "services/Crypto.h"
#include "services/GameApi.h"
#include "services/SqliteStorage.h"
#include "services/WechatCode.h"
#include "services/WechatServiceApi.h"

namespace {

using fuzz_support::Check;
using services::ApiCode;
using services::ApiReply;
using services::ApiRequest;

constexpr long long kNow = 1'800'000'000;

struct Routes {
  const char* method;
  const char* path;
};
constexpr Routes kRoutes[] = {
    {"POST", "/login"},
    {"POST", "/user/bindWechat"},
    {"GET", "/user/info"},
    {"GET", "/user/content/info"},
    {"POST", "/user/content/update"},
    {"GET", "/account/info"},
    {"GET", "/account/yesterdayCoin/take"},
    {"GET", "/account/withdraw/dictionary"},
    {"GET", "/account/withdraw/create"},
    {"GET", "/account/withdraw/list"},
    {"GET", "/account/withdraw/times"},
    {"GET", "/account/withdraw/playList"},
    {"GET", "/user/getCaptchaValue"},
    {"GET", "/user/checkCaptchaValue"},
    {"GET", "/redPacket/drawAppoint"},
    {"POST", "/redPacket/drawAppoint/v2"},
    {"GET", "/user/saveEcpm"},
    {"GET", "/user/saveAttrCode"},
    {"GET", "/event/record/save"},
    {"POST", "/anti/identity/check"},
    {"POST", "/wechat/authorize"},
    {"POST", "/adnetwork/impression"},
    {"POST", "/adnetwork/complete"},
    {"GET", "/no/such/endpoint"},
};
constexpr bool IsOpen(const std::string& path) {
  return path == "/login" || path.rfind("/anti/", 0) == 0 || path.rfind("/wechat/", 0) == 0 ||
         path.rfind("/adnetwork/", 0) == 0 || path == "/no/such/endpoint";
}

// The services in this process, with one signed-in player.
struct Services {
  std::unique_ptr<engine::App> app = fuzz_support::FreshApp();
  services::ServicesSettings settings;
  services::ServerClock clock{
      [] { return std::chrono::system_clock::time_point(std::chrono::seconds(kNow)); }, 480};
  std::unique_ptr<services::SqliteStorage> storage;
  std::unique_ptr<services::ApiRouter> router;
  std::unique_ptr<services::GameApi> game;
  std::unique_ptr<services::AntiAddictionApi> antiAddiction;
  std::unique_ptr<services::WechatServiceApi> wechat;
  std::unique_ptr<services::AdNetworkApi> adNetwork;
  std::string token, key;
  long long userId = 0;
  long long nonce = 0;

  Services() {
    std::string error;
    auto loaded = services::ServicesSettings::Load(
        app->PackagedDataPath() + "/services/settings.json", error);
    Check(loaded.has_value(), "the services' settings load");
    settings = *loaded;
    storage =
        std::make_unique<services::SqliteStorage>(fuzz_support::ScratchDir() + "/services.sqlite3");
    router = std::make_unique<services::ApiRouter>(*storage, settings, clock);
    game = std::make_unique<services::GameApi>(*storage, settings, clock);
    antiAddiction = std::make_unique<services::AntiAddictionApi>(settings, clock);
    wechat = std::make_unique<services::WechatServiceApi>(*storage, settings);
    adNetwork = std::make_unique<services::AdNetworkApi>(*storage, settings, 7);
    game->Register(*router);
    antiAddiction->Register(*router);
    wechat->Register(*router);
    adNetwork->Register(*router);

    ApiRequest login;
    login.method = "POST";
    login.path = login.target = "/login";
    login.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    login.body = "code=" + engine::codec::PercentEncode(services::WechatCode::Issue(
                               "fuzzer", "模糊", settings.wechatCodeSecret, kNow));
    ApiReply reply = Send(std::move(login));
    Check(reply.code == ApiCode::kSuccess, "the player signs in");
    for (const auto& [name, value] : reply.headers) {
      if (name == "tk") token = value;
      if (name == "st")
        key = CWebRequest::SigningKeyOf(
                  value, app->Settings().value("signingKeyPartOrders", nlohmann::json()))
                  .value_or("");
    }
    Check(!token.empty() && !key.empty(), "the sign-in gives a token and a signing key");
    userId = std::stoll(reply.records.value("refreshUid", "0"));
  }

  // Dispatches and waits for the answer; offloaded work runs where it is handed over.
  ApiReply Send(ApiRequest request) {
    std::promise<ApiReply> answer;
    auto done = answer.get_future();
    services::ApiExchange exchange;
    exchange.respond = [&answer](ApiReply r) { answer.set_value(std::move(r)); };
    exchange.offload = [](services::ApiExchange::Task task) { task(); };
    exchange.resume = [](services::ApiExchange::Task task) { task(); };
    router->Dispatch(std::move(request), std::move(exchange));
    return done.get();
  }

  // The signature of the protocol: MD5 over the nonce, the time, the fields sorted by name and
  // the signing key in Base64.
  std::string Sign(const std::string& ts, const std::string& nc,
                   std::vector<std::pair<std::string, std::string>> fields) const {
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = "nonce=" + nc + "&timestamp=" + ts + "&";
    for (const auto& [k, v] : fields) text += k + "=" + v + "&";
    text += "key=" + services::Crypto::Base64Encode(key);
    return services::Crypto::Md5Hex(text);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Services s;
  FuzzedDataProvider in(data, size);
  const Routes& route = kRoutes[in.ConsumeIntegralInRange<size_t>(0, std::size(kRoutes) - 1)];
  enum Signing { kRight, kWrongSignature, kStale, kReplay, kNoToken };
  const Signing signing = static_cast<Signing>(
      in.ConsumeIntegralInRange<int>(0, 9) % 5 == 4 ? in.ConsumeIntegralInRange<int>(1, 4) : 0);
  const bool rawQuery = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  const bool otherMethod = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  std::vector<std::pair<std::string, std::string>> fields;
  if (in.ConsumeBool()) fields.emplace_back("pn", s.settings.packageId);
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 5);
  for (size_t i = 0; i < count; ++i) {
    std::string k = in.ConsumeRandomLengthString(12);
    std::string v = in.ConsumeRandomLengthString(40);
    const bool taken =
        std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == k; });
    if (!k.empty() && !taken) fields.emplace_back(std::move(k), std::move(v));
  }
  const int contentType = in.ConsumeIntegralInRange<int>(0, 2);
  const std::string rawText = rawQuery ? in.ConsumeRandomLengthString(80) : std::string();
  const std::string body = in.ConsumeRemainingBytesAsString();

  ApiRequest request;
  request.method =
      otherMethod ? (std::string(route.method) == "GET" ? "POST" : "GET") : route.method;
  request.path = route.path;
  std::string query;
  for (const auto& [k, v] : fields)
    query += (query.empty() ? "" : "&") + engine::codec::PercentEncode(k) + "=" +
             engine::codec::PercentEncode(v);
  request.target = request.path + "?" + (rawQuery ? rawText : query);
  request.body = request.method == "GET" ? std::string() : body;
  if (contentType == 1)
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  if (contentType == 2) request.headers.emplace_back("Content-Type", "application/json");

  const long long nonce = signing == kReplay && s.nonce > 0 ? s.nonce : ++s.nonce;
  const std::string nc = std::to_string(nonce);
  const std::string ts = std::to_string(signing == kStale ? kNow - 3600 : kNow);
  std::string sg = s.Sign(ts, nc, fields);
  if (signing == kWrongSignature) sg[0] = sg[0] == '0' ? '1' : '0';
  if (signing != kNoToken) request.headers.emplace_back("Authorization", "Bearer " + s.token);
  request.headers.emplace_back("ts", ts);
  request.headers.emplace_back("nc", nc);
  request.headers.emplace_back("sg", sg);

  const ApiReply reply = s.Send(std::move(request));
  if (!reply.file) {
    const nlohmann::json envelope = nlohmann::json::parse(reply.Body(), nullptr, false);
    Check(
        envelope.is_object() && envelope["code"].is_number_integer() && envelope["msg"].is_string(),
        "every answer is an envelope");
  }
  Check(reply.code != ApiCode::kServerError, "no endpoint fails with a server error");
  const bool reachesChecks = !otherMethod && !rawQuery && !IsOpen(route.path);
  const bool refused = reply.code == ApiCode::kNotSignedIn ||
                       reply.code == ApiCode::kBadSignature ||
                       reply.code == ApiCode::kStaleRequest || reply.code == ApiCode::kReplayed;
  const bool hasPackage = !fields.empty() && fields[0].first == "pn";
  if (reachesChecks && signing == kRight && hasPackage)
    Check(!refused, "a correctly signed request passes the protocol checks");
  // A form body that does not parse is refused before the signature is looked at.
  const bool bodyFirst = std::string(route.method) == "POST" && !body.empty();
  if (reachesChecks && signing != kRight && signing != kReplay && !bodyFirst)
    Check(refused || reply.code == ApiCode::kWrongPackage, "a wrongly signed request is refused");

  const auto balance = s.storage->Account(s.userId, s.clock.Today());
  Check(balance.coinTotal >= 0 && balance.freezeToday >= 0 && balance.freezeYesterday >= 0,
        "coupons never go below zero");
  return 0;
}
