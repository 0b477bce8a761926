/*
 * Answers the request that turns an account name into a login code. The body is checked in full
 * before storage is asked, storage then binds or compares the hashed secret, and only after that
 * is a code signed. Storage and settings are held by reference, so both must outlive this object,
 * which in turn must outlive the router's use of its handler.
 */
#include "services/WechatServiceApi.h"

#include <nlohmann/json.hpp>

#include "services/Crypto.h"
#include "services/SignedToken.h"
#include "services/WechatCode.h"

namespace services {
namespace {

using nlohmann::json;

// A member that must be a string when present; nullopt when absent, bad set when not a string.
std::optional<std::string> TextMember(const json& body, const char* key, bool& bad) {
  // A JSON null counts as absent. The flag is set but not cleared here, so one flag can collect
  // the result of several calls.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    bad = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

WechatServiceApi::WechatServiceApi(Storage& storage, const ServicesSettings& settings)
    : storage_(storage), settings_(settings) {}

void WechatServiceApi::Register(ApiRouter& router) {
  router.Add("POST", "/wechat/authorize", ApiRouter::Access::kOpen, ApiRouter::Body::kRaw,
             ApiRouter::Work::kWrite, [this](ApiCall& call) { return Authorize(call); });
}

ApiReply WechatServiceApi::Authorize(ApiCall& call) {
  // With exceptions turned off, malformed JSON gives a discarded value, which fails the object
  // test below.
  json body = json::parse(call.request.body, nullptr, false);
  if (!body.is_object()) return ApiReply::Error(ApiCode::kBadRequest, "请求内容格式错误");
  bool bad = false;
  auto account = TextMember(body, "account", bad);
  auto nickname = TextMember(body, "nickname", bad);
  auto secret = TextMember(body, "installSecret", bad);
  // The nickname limit equals the one WechatCode::Verify applies; a longer name would get a code
  // that Verify refuses.
  if (bad || (account && !SignedToken::IsIdentifier(*account, 64)) ||
      (nickname && nickname->size() > kMaxNicknameBytes) ||
      (secret && !SignedToken::IsHex(*secret, 64, 64))) {
    return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
  }
  // A first authorization without a name gets an account of its own.
  const std::string name = account ? *account : "wx" + Crypto::RandomHex(8);
  // Made on every call, but storage receives only its hash, and the caller sees the plain text
  // only when the account is new.
  const std::string issued = Crypto::RandomHex(32);
  auto outcome = storage_.AuthorizeWechat(name, secret ? Crypto::Sha256Hex(*secret) : std::string(),
                                          Crypto::Sha256Hex(issued), call.now);
  if (outcome == WechatAuthorization::kWrongSecret) {
    return ApiReply::Error(ApiCode::kWechatOtherInstall, "该微信账号已在其他设备授权");
  }
  json records = {{"account", name},
                  {"code", WechatCode::Issue(name, nickname.value_or(""),
                                             settings_.wechatCodeSecret, call.now)}};
  if (outcome == WechatAuthorization::kNewAccount) records["installSecret"] = issued;
  return ApiReply::Ok(records);
}

}  // namespace services
