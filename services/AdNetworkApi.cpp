/*
 * Answers two open POST endpoints that share the stored impression record. Serving one saves a
 * fresh random id with the ad unit, a drawn eCPM and the serving time; completing one sends just
 * that id, and the id issued is built from the stored unit and eCPM. The storage judges the watch
 * time and repeat completions. Handlers run on worker threads, so the draw state is guarded by
 * randomMutex_.
 */
#include "services/AdNetworkApi.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "services/AdVerificationId.h"
#include "services/Crypto.h"
#include "services/SignedToken.h"

namespace services {
namespace {

using nlohmann::json;

// The string member of a JSON body, or nullopt.
std::optional<std::string> Member(const std::string& text, const char* key) {
  // With exceptions turned off, malformed JSON gives a discarded value, which fails the is_object
  // test below.
  json body = json::parse(text, nullptr, false);
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
  return body[key].get<std::string>();
}

}  // namespace

AdNetworkApi::AdNetworkApi(Storage& storage, const ServicesSettings& settings,
                           std::optional<std::uint64_t> seed)
    : storage_(storage), settings_(settings), random_(seed ? *seed : std::random_device{}()) {}

// The handlers capture this, so the object has to outlive the router's use of them.
void AdNetworkApi::Register(ApiRouter& router) {
  router.Add("POST", "/adnetwork/impression", ApiRouter::Access::kOpen, ApiRouter::Body::kRaw,
             ApiRouter::Work::kWrite, [this](ApiCall& call) { return Impression(call); });
  router.Add("POST", "/adnetwork/complete", ApiRouter::Access::kOpen, ApiRouter::Body::kRaw,
             ApiRouter::Work::kWrite, [this](ApiCall& call) { return Complete(call); });
}

std::string AdNetworkApi::DrawEcpm() {
  if (const auto& script = settings_.adEcpmSequence; !script.empty()) {
    std::lock_guard lock(randomMutex_);
    // The turn wraps round: a script of three entries is served as 0, 1, 2, 0 and so on.
    return script[sequenceTurn_++ % script.size()];
  }
  const auto& bands = settings_.adEcpmBands;
  double total = 0;
  for (const auto& b : bands) total += b.weight;
  double pick = 0, within = 0;
  {
    std::lock_guard lock(randomMutex_);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    pick = unit(random_) * total;
    within = unit(random_);
  }
  // The bands must not be empty. The last one is the fallback when rounding in the subtractions
  // leaves pick at or above every weight.
  const EcpmBand* band = &bands.back();
  for (const auto& b : bands) {
    // With weights 1 and 3 and a pick of 2, the first band fails, pick drops to 1, and 1 < 3 takes
    // the second.
    if (pick < b.weight) {
      band = &b;
      break;
    }
    pick -= b.weight;
  }
  const double value = std::round((band->min + within * (band->max - band->min)) * 100) / 100;
  std::string text = fmt::format("{:.2f}", value);
  while (text.back() == '0') text.pop_back();
  // "12.50" has become "12.5" and "12.00" is now "12."; the dot stopped the loop, so "100.00"
  // keeps its zeros and ends as "100".
  if (text.back() == '.') text.pop_back();
  return text;
}

ApiReply AdNetworkApi::Impression(ApiCall& call) {
  auto unit = Member(call.request.body, "adUnitId");
  if (!unit || !SignedToken::IsIdentifier(*unit, 64)) {
    return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
  }
  AdImpression impression{Crypto::RandomHex(16), *unit, DrawEcpm(), call.nowMs};
  storage_.ServeImpression(impression);
  return ApiReply::Ok(json{{"impressionId", impression.id}, {"ecpm", impression.ecpm}});
}

ApiReply AdNetworkApi::Complete(ApiCall& call) {
  auto id = Member(call.request.body, "impressionId");
  if (!id || !SignedToken::IsHex(*id, 32, 32)) {
    return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
  }
  AdImpression impression;
  const auto minWatchMs = static_cast<long long>(std::llround(settings_.adMinWatchSeconds * 1000));
  switch (storage_.CompleteImpression(*id, call.nowMs, minWatchMs, impression)) {
    case ImpressionOutcome::kCompleted:
      return ApiReply::Ok(json{
          {"verificationId", AdVerificationId::Issue(impression.adUnitId, impression.ecpm,
                                                     settings_.adVerificationSecret, call.now)}});
    case ImpressionOutcome::kUnknown:
      return ApiReply::Error(ApiCode::kImpressionUnknown, "广告不存在");
    case ImpressionOutcome::kTooEarly:
      return ApiReply::Error(ApiCode::kVideoNotWatched, "视频未看完");
    case ImpressionOutcome::kAlreadyCompleted:
      return ApiReply::Error(ApiCode::kImpressionCompleted, "该视频奖励已发放");
  }
  // Reached just for an outcome outside the four cases.
  return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
}

}  // namespace services
