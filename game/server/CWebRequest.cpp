/*
 * Sends the game server's requests as coroutines and turns each usable reply into one callback.
 * GetQueue and PostQueue build the common fields, sign them, wait for the transfer and pass the
 * reply to HandleReply, which updates the sign-in token, the signing key and the server clock
 * before it opens the envelope. Those values feed the next request: Timestamp and the stored key
 * go into its signature, the token into its Authorization header. GetAuthentication stands apart
 * and shares just the retry budget, retryTimes, with the other two.
 */
#include "game/server/CWebRequest.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/App.h"
#include "engine/Codec.h"
#include "engine/HttpFetch.h"
#include "game/ads/CommonUtils.h"
#include "game/config/globalData.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/server/webRet.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

CWebRequest* CWebRequest::inst = nullptr;
std::string CWebRequest::ttttk;
std::string CWebRequest::ResponseHeaderTK;
std::string CWebRequest::ResponseHeaderTime;

namespace {

constexpr const char* kWithdrawCreate = "/account/withdraw/create";
constexpr const char* kJsonType = "application/json;charset=utf-8";

// A field's plain text: strings as they are, other values in their JSON form.
std::string FieldText(const nlohmann::ordered_json& v) {
  // Dumping a string would add JSON quotes to it, so strings are returned directly; the number 3
  // gives "3" and true gives "true".
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// key=value joined with "&", in insertion order, values encoded so that "&", "=", "%" and "+"
// reach the server as they are.
std::string JoinEncoded(const nlohmann::ordered_json& fields) {
  std::string out;
  for (auto& [k, v] : fields.items()) {
    // The separator goes before each pair except the first: {"a":"x&y","b":2} becomes a=x%26y&b=2.
    if (!out.empty()) out += "&";
    out += engine::codec::PercentEncode(k) + "=" + engine::codec::PercentEncode(FieldText(v));
  }
  return out;
}

std::string PackageId() {
  engine::App* app = engine::App::Current();
  return app ? app->SettingString("packageId", "com.harlow.rollpaint.cn")
             : "com.harlow.rollpaint.cn";
}

bool TransportFailed(const engine::HttpResponse& res) {
  // A completed exchange with status 400 or above counts as failed too, so its headers and body
  // are not looked at and the request goes to the retry path.
  return !res.ok || res.status >= 400;
}

// A nonce this player has not used in this second: the services refuse a (player, ts, nc) they
// accepted before, so two honest requests of one second must not draw the same one.
std::string DrawNonce(const std::string& ts, const std::string& key) {
  // These live across requests. The set covers one second and one key; a change of either empties
  // it, which also keeps it small.
  static std::string second, player;
  static std::unordered_set<int32_t> used;
  if (ts != second || key != player) {
    second = ts;
    player = key;
    used.clear();
  }
  int32_t nonce = 0;
  // insert reports false for a number already in the set, so the loop draws again until it gets a
  // new one.
  do {
    nonce = CFunc::myRandom(100000, 900000);
  } while (!used.insert(nonce).second);
  return std::to_string(nonce);
}

void ErrorLine(const std::string& msg, int32_t state, const std::string& apiUrl) {
  spdlog::error("错误Msg ===== {}    State======   {}      发生错误接口  {}", msg, state, apiUrl);
}

}  // namespace

void CWebRequest::Awake() {
  // A second instance leaves here, before the shared strings are cleared, so it cannot wipe what
  // the first one has collected.
  if (!RegisterInstance(inst, InstanceRule::KeepFirst)) return;
  ttttk.clear();
  ResponseHeaderTK.clear();
  ResponseHeaderTime.clear();
}

nlohmann::ordered_json CWebRequest::CommonFields(const nlohmann::ordered_json& extra) const {
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  fields["pn"] = PackageId();
  fields["v"] = ORBSDK::CommonUtils::GetVerName();
  // A POST passes null here and gets just pn and v.
  if (extra.is_object()) {
    // Values become text at this point, so the signature and the query string are built from the
    // same characters. An extra field named pn or v does not replace the common one.
    for (auto& [k, v] : extra.items())
      if (!fields.contains(k)) fields[k] = FieldText(v);
  }
  return fields;
}

CWebRequest::DateTime CWebRequest::Timestamp() const {
  // Until a first reply has set the clock there is no base to count from.
  if (!hasAssignServerTime) return Fun::GetServerDate();
  // Advances the last server time by the game time passed since it was recorded. A reply dated
  // 12:00:00 and recorded at game time 50.0 gives 12:00:12.5 at game time 62.5, which Sign floors
  // to 12:00:12.
  const double elapsed = static_cast<double>(GetApp().Time() - recordGameTime);
  return serverTime + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          std::chrono::duration<double>(elapsed));
}

// Hashes the nonce, the whole-second timestamp, the fields sorted by key and the signing key with
// MD5. The caller must send the same fields, ts and nonce that went in here, or the signature no
// longer belongs to the request.
CWebRequest::Signed CWebRequest::Sign(const nlohmann::ordered_json& fields) {
  Signed s;
  s.ts = std::to_string(
      std::chrono::floor<std::chrono::seconds>(Timestamp()).time_since_epoch().count());
  // Empty while there is no UserData; the nonce set is kept per key, so the key is read before the
  // draw.
  const std::string key = UserData::inst ? UserData::inst->tttk.get() : std::string();
  s.nonce = DrawNonce(s.ts, key);
  std::vector<std::pair<std::string, std::string>> sorted;
  for (auto& [k, v] : fields.items()) sorted.emplace_back(k, FieldText(v));
  // CommonFields keeps insertion order, so the fields are sorted here to make the signed text
  // independent of how the caller filled its query.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  // Each pair ends in "&", so "key=" can follow directly. With pn=p, v=1 and key K the text is
  // nonce=123456&timestamp=1700000000&pn=p&v=1&key=K. The values are the plain ones, not the
  // percent-encoded ones.
  for (auto& [k, v] : sorted) text += k + "=" + v + "&";
  s.sg = Fun::Md5Sum("nonce=" + s.nonce + "&timestamp=" + s.ts + "&" + text + "key=" + key);
  return s;
}

// Starting from 2, the first failure leaves 1 and allows a resend, the second leaves 0 and ends
// it. The count is shared, so failures of parallel requests use it up together; HandleReply
// refills it.
bool CWebRequest::SpendRetry() {
  retryTimes -= 1;
  return retryTimes > 0;
}

void CWebRequest::GiveUp(const WebSaveQueBack& callback, const nlohmann::json& customParam,
                         const std::string& apiUrl) {
  if (callback)
    callback(404, "", nullptr, customParam);
  else
    ErrorLine("", 404, apiUrl);
}

// Splits the decoded text at "_" and joins six parts in the order that part 2 selects. With
// a_b_X_c_d_e_f and orders {"X":[6,5,4,3,1,0]} the key is fedcba.
std::optional<std::string> CWebRequest::SigningKeyOf(const std::string& st,
                                                     const nlohmann::json& orders) {
  const std::string plain = CFunc::DecodeBase64(st);
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t cut = plain.find('_', start);
    // On the last part cut is npos, which substr takes as "up to the end".
    parts.push_back(plain.substr(start, cut == std::string::npos ? cut : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  if (parts.size() < 7 || !orders.is_object()) return std::nullopt;
  auto order = orders.find(parts[2]);
  if (order == orders.end() || !order->is_array() || order->size() != 6) return std::nullopt;
  std::string key;
  for (auto& index : *order) {
    const int i = index.is_number_integer() ? index.get<int>() : -1;
    // An entry that is not an integer became -1 above and is refused here. Index 2 is refused as
    // well, because that part names the order and is not key material.
    if (i < 0 || i >= static_cast<int>(parts.size()) || i == 2) return std::nullopt;
    key += parts[static_cast<size_t>(i)];
  }
  return key;
}

void CWebRequest::ReadSigningKey(const engine::HttpResponse& res) {
  const std::string st = res.Header("st");
  // A reply without the header leaves the current key as it is.
  if (st.empty()) return;
  if (auto key = SigningKeyOf(
          st, GetApp().Settings().value("signingKeyPartOrders", nlohmann::json::object())))
    ttttk = *key;
  if (!UserData::inst) {
    spdlog::error("UserData Not Inited!!");
    return;
  }
  // An empty ttttk is not stored, so a header that yields no key cannot blank the saved one. The
  // saved form is the Base64 of ttttk.
  if (!ttttk.empty()) UserData::inst->tttk = CFunc::EncodeBase64(ttttk);
}

// The headers are used before the body is parsed, so the token, key and clock are updated even
// when the body turns out not to be an envelope. An empty "tk" keeps the stored token, and an
// unchanged one is not written again.
int32_t CWebRequest::HandleReply(const engine::HttpResponse& res, bool isPost,
                                 const std::string& apiUrl, std::string& msg,
                                 nlohmann::json& data) {
  // 1. The sign-in token.
  ResponseHeaderTK = res.Header("tk");
  if (!ResponseHeaderTK.empty() && UserData::inst &&
      UserData::inst->authorizationToken.get() != ResponseHeaderTK)
    UserData::inst->authorizationToken = ResponseHeaderTK;

  // 2. The signing key, from the replies that issue one.
  if (isPost && (apiUrl == "/login" || apiUrl == "/user/bindWechat")) ReadSigningKey(res);

  // 3. The server clock.
  ResponseHeaderTime = res.Header("Date");
  // Recorded together with serverTime: Timestamp adds the game time since this moment to that
  // value, so one must not change without the other.
  recordGameTime = GetApp().Time();
  serverTime = CFunc::ObjToDateTime(ResponseHeaderTime);
  hasAssignServerTime = true;
  // The first POST reply dates the registration by the server clock; the OnlyOnce mark then keeps
  // later replies from moving it.
  if (isPost && !OnlyOnce::get(OnlyOnceKey::firstLoginTime)) {
    if (UserData::inst) UserData::inst->regtime = serverTime;
    OnlyOnce::set(OnlyOnceKey::firstLoginTime);
  }

  // 4. The envelope.
  msg.clear();
  data = nullptr;
  auto envelope = webRet::Parse(res.body);
  if (!envelope) {
    Fun::Log("HttpPostQueue 返回处理失败.");
    // Returns with msg empty, data null and the retry budget not refilled.
    return webRet::kNoEnvelope;
  }
  const int32_t state = envelope->code;
  // A readable envelope refills the shared budget even when its code is a refusal, since the
  // transport worked.
  retryTimes = 2;
  msg = envelope->msg;
  if (webRet::ok(state) || (!isPost && state == 8009 && apiUrl == kWithdrawCreate))
    data = envelope->records;
  return state;
}

// The parameters are taken by value because the coroutine goes on using them after its caller has
// returned.
engine::Routine CWebRequest::GetQueue(nlohmann::ordered_json getquery, std::string apiUrl,
                                      WebSaveQueBack callback, nlohmann::json customParam) {
  // Each pass builds and signs the request anew, so a resend carries a fresh timestamp and nonce.
  while (true) {
    const nlohmann::ordered_json fields = CommonFields(getquery);
    const Signed s = Sign(fields);
    engine::HttpRequest req;
    req.method = "GET";
    req.url = globalData::formalUrl() + apiUrl + "?" + JoinEncoded(fields);
    const std::string token = UserData::inst ? UserData::inst->authorizationToken.get() : "";
    req.headers = {{"Content-Type", kJsonType},
                   {"ts", s.ts},
                   {"nc", s.nonce},
                   {"sg", s.sg},
                   {"Authorization", "Bearer " + token}};
    engine::HttpResponse res;
    co_await engine::HttpFetch(std::move(req), &res);

    if (TransportFailed(res)) {
      if (SpendRetry()) {
        co_await engine::WaitSeconds(kRetryWait);
        continue;
      }
      GiveUp(callback, customParam, apiUrl);
      co_return;
    }

    std::string msg;
    nlohmann::json data;
    const int32_t state = HandleReply(res, false, apiUrl, msg, data);
    if (!webRet::ok(state)) {
      ErrorLine(msg, state, apiUrl);
      // For a refused withdrawal HandleReply kept the records, which hold the reason. The tip is
      // shown here and the callback below still runs with 8009.
      if (state == 8009 && apiUrl == kWithdrawCreate) {
        // Both null and an empty string count as "no reason given", so they are logged apart from
        // a reason that could not be parsed.
        const bool empty = data.is_null() || (data.is_string() && data.get<std::string>().empty());
        if (empty) {
          spdlog::error("提现不成功原因为空");
        } else if (auto reason = WithdrawFailReason::From(data)) {
          if (screens) screens->ShowTips(reason->levelError);
        } else {
          spdlog::error("提现失败原因解析失败");
        }
      }
    }
    if (callback) callback(state, msg, data, customParam);
    co_return;
  }
}

engine::Routine CWebRequest::PostQueue(nlohmann::ordered_json postdata, std::string apiUrl,
                                       WebSaveQueBack callback, nlohmann::json customParam) {
  while (true) {
    // The query holds the common fields and Sign gets the same ones; postdata goes into the body.
    const nlohmann::ordered_json fields = CommonFields(nullptr);
    engine::HttpRequest req;
    req.method = "POST";
    req.url = globalData::formalUrl() + apiUrl + "?" + JoinEncoded(fields);
    // This path takes its body as JSON; the other POST paths get key=value text.
    if (apiUrl == kDrawAppointV2) {
      req.headers = {{"Content-Type", kJsonType}};
      if (postdata.is_object()) req.body = postdata.dump();
      req.timeoutSeconds = kDrawAppointV2Timeout;
    } else {
      req.headers = {{"Content-Type", std::string("application/") + "x-www-form-urlencoded"}};
      if (postdata.is_object()) req.body = JoinEncoded(postdata);
    }
    // Login goes out with "dv" instead of the signature and Authorization headers; its reply is
    // one of the two that bring a signing key.
    if (apiUrl == "/login") {
      req.headers.emplace_back("dv", UserData::inst ? UserData::inst->adID.get() : "");
    } else {
      const Signed s = Sign(fields);
      const std::string token = UserData::inst ? UserData::inst->authorizationToken.get() : "";
      req.headers.emplace_back("ts", s.ts);
      req.headers.emplace_back("nc", s.nonce);
      req.headers.emplace_back("sg", s.sg);
      req.headers.emplace_back("Authorization", "Bearer " + token);
    }
    engine::HttpResponse res;
    co_await engine::HttpFetch(std::move(req), &res);

    if (TransportFailed(res)) {
      if (SpendRetry()) {
        co_await engine::WaitSeconds(kRetryWait);
        continue;
      }
      GiveUp(callback, customParam, apiUrl);
      co_return;
    }

    std::string msg;
    nlohmann::json data;
    const int32_t state = HandleReply(res, true, apiUrl, msg, data);
    if (!webRet::ok(state)) ErrorLine(msg, state, apiUrl);
    if (callback) callback(state, msg, data, customParam);
    co_return;
  }
}

// Sends the body as given and leaves the token, the signing key and the server clock alone. It
// spends the shared retryTimes but does not refill it on success.
engine::Routine CWebRequest::GetAuthentication(std::string jsonStr, std::string apiurl,
                                               WebSaveQueBack callback, std::string method,
                                               nlohmann::json customParam) {
  while (true) {
    engine::HttpRequest req;
    req.method = method;
    req.url = apiurl;
    req.body = jsonStr;
    req.headers = {{"Content-Type", kJsonType}};
    engine::HttpResponse res;
    co_await engine::HttpFetch(std::move(req), &res);
    if (TransportFailed(res)) {
      if (SpendRetry()) {
        co_await engine::WaitSeconds(kAuthRetryWait);
        continue;
      }
      if (callback) callback(404, "", nullptr, customParam);
      co_return;
    }
    auto envelope = webRet::Parse(res.body);
    if (!envelope) co_return;  // not an envelope: no answer at all
    // The records are passed on whatever the code is, unlike HandleReply, which drops them for
    // most refusals.
    if (callback) callback(envelope->code, envelope->msg, envelope->records, customParam);
    co_return;
  }
}
