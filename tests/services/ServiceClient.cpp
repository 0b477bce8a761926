/*
 * Builds, signs and sends requests to the services over one reused curl handle and turns the
 * answers into HttpResult. Sign computes the headers and address from the fields, the clock and
 * the stored key; Get and the Post methods add a content type and pass the result to Raw, which
 * does the transfer. Login and Bind feed their answers through TakeCredentials, which stores the
 * token and key that later calls of Sign use, so a login or SetCredentials has to come before a
 * signed request that should be accepted.
 */
#include "ServiceClient.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

namespace servicestest {
namespace {

// Gives two lower-case digits per byte, high half first: the byte 0x2f becomes "2f".
std::string Hex(const unsigned char* data, unsigned int size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

// curl may deliver a body in several pieces, so each is appended. Returning any number other than
// the bytes given would make curl abort the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// curl hands over one whole header line per call. The status line and the closing blank line have
// no colon and are skipped. Only the first colon splits, so a time such as 10:20:30 stays whole in
// the value, and a repeated header keeps its last value.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = line.substr(colon + 1);
    auto start = value.find_first_not_of(" \t");
    auto end = value.find_last_not_of(" \t\r\n");
    // A value of nothing but blanks has no start and becomes empty; otherwise the line end is cut
    // off with the blanks around it.
    value = start == std::string::npos ? "" : value.substr(start, end - start + 1);
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * count;
}

// Only the values are encoded; names go in as they are, so they must not need encoding.
std::string Joined(const Fields& fields, bool encode) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += "&";
    out += k + "=" + (encode ? Protocol::Encode(v) : v);
  }
  return out;
}

}  // namespace

// Gives -1 when the body was not JSON or has no code, so a test sees a plain mismatch instead of
// an exception.
int HttpResult::Code() const {
  if (!envelope.is_object() || !envelope.contains("code")) return -1;
  return envelope["code"].get<int>();
}

// The null value is static because a reference is returned. Otherwise the reference points into
// this result and is good only as long as the result lives, for a temporary until the end of the
// full expression.
const nlohmann::json& HttpResult::Records() const {
  static const nlohmann::json kNull;
  if (!envelope.is_object() || !envelope.contains("records")) return kNull;
  return envelope["records"];
}

// The name must be given in lower case, as WriteHeader stores it; a missing header reads as empty.
std::string HttpResult::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string Protocol::Md5Hex(const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), out, &size, EVP_md5(), nullptr);
  return Hex(out, size);
}

std::string Protocol::HmacHex(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &size);
  return Hex(out, size);
}

// EVP_EncodeBlock also writes a closing zero byte, hence the extra one: 5 bytes need 4 * (7 / 3) =
// 8 characters, so 9 are reserved and the resize cuts back to 8.
std::string Protocol::Base64(const std::string& data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Protocol::Unbase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes. For "TQ==" it reports 3, and taking off
  // the two pads leaves the single byte "M".
  size_t pads =
      text.empty() ? 0 : (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
  out.resize(static_cast<size_t>(n) - pads);
  return out;
}

std::string Protocol::Base64Url(const std::string& data) {
  std::string s = Base64(data);
  for (char& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!s.empty() && s.back() == '=') s.pop_back();
  return s;
}

// Letters, digits and - . _ ~ stay as they are and a space becomes %20, never a plus. The escaped
// text belongs to curl and has to go back through curl_free.
std::string Protocol::Encode(const std::string& text) {
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

std::string Protocol::RandomHex(int bytes) {
  std::string raw(static_cast<size_t>(bytes), '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes);
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), static_cast<unsigned>(bytes));
}

// The signature covers everything before the last dot. The nickname is encoded so that it cannot
// bring in a dot of its own, but the account is not, so it must not contain one. The random part
// makes two codes of one account in the same second differ.
std::string Protocol::WechatCode(const std::string& secret, const std::string& account,
                                 const std::string& nickname, long long issuedAt) {
  std::string body = "wx1." + account + "." + Base64Url(nickname) + "." + std::to_string(issuedAt) +
                     "." + RandomHex(8);
  return body + "." + HmacHex(secret, body);
}

// Built like WechatCode but with colons between the parts, so neither the ad unit nor the ecpm may
// contain a colon.
std::string Protocol::Stid(const std::string& secret, const std::string& adUnit,
                           const std::string& ecpm, long long issuedAt) {
  std::string body =
      "rv1:" + adUnit + ":" + ecpm + ":" + std::to_string(issuedAt) + ":" + RandomHex(8);
  return body + ":" + HmacHex(secret, body);
}

// The decoded text is split at underscores; part 2 is the selector, and its order lists the six
// parts to join. If an order were 6, 5, 4, 3, 1, 0, the key would be part 6 first and part 0 last.
// Seven parts are required, so orders must hold indexes from 0 to 6. The selector is written only
// once its order is found.
std::optional<std::string> Protocol::KeyFromSt(const std::string& st,
                                               const std::map<char, std::array<int, 6>>& orders,
                                               char* selector) {
  auto text = Unbase64(st);
  if (!text) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text->find('_', start);
    // Empty parts are kept, so that a doubled underscore does not shift the indexes of the parts
    // after it.
    parts.push_back(text->substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  if (parts.size() < 7 || parts[2].size() != 1) return std::nullopt;
  auto order = orders.find(parts[2][0]);
  if (order == orders.end()) return std::nullopt;
  if (selector != nullptr) *selector = parts[2][0];
  std::string key;
  for (int slot : order->second) key += parts[static_cast<size_t>(slot)];
  return key;
}

ServiceClient::ServiceClient(std::string baseUrl, std::string packageId,
                             std::map<char, std::array<int, 6>> orders,
                             std::function<long long()> now)
    : baseUrl_(std::move(baseUrl)),
      packageId_(std::move(packageId)),
      orders_(std::move(orders)),
      now_(std::move(now)),
      curl_(curl_easy_init()) {}

ServiceClient::~ServiceClient() {
  curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// Sends exactly what it is given, without signing, which lets tests send altered or repeated
// requests. A refusal or an HTTP error status is returned as a result; only a failed transfer
// throws.
HttpResult ServiceClient::Raw(const std::string& method, const std::string& pathAndQuery,
                              const std::vector<std::string>& headers, const std::string& body) {
  CURL* curl = static_cast<CURL*>(curl_);
  // Clears the options of the previous request, such as its body and its freed header list, but
  // keeps the open connection for reuse.
  curl_easy_reset(curl);
  HttpResult result;
  std::string url = baseUrl_ + pathAndQuery;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    // curl keeps this pointer without copying, so the body must live until the transfer ends. The
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  // A name with nothing after the colon removes that header; with it, curl could hold back a
  // larger body while waiting for a 100 answer.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
  CURLcode rc = curl_easy_perform(curl);
  // Freed only after the transfer, which reads the list, and before the throw, so that a failure
  // does not leak it.
  curl_slist_free_all(list);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("transport: ") + curl_easy_strerror(rc));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  // With exceptions turned off, a body that is not JSON gives a discarded value, for which Code()
  // returns -1.
  result.envelope = nlohmann::json::parse(result.body, nullptr, false);
  return result;
}

// Token and key are replaced together or not at all, so after a refused login or bind the client
// goes on with its old pair.
HttpResult ServiceClient::TakeCredentials(HttpResult result) {
  if (result.Code() == 6000) {
    auto key = Protocol::KeyFromSt(result.Header("st"), orders_);
    if (!result.Header("tk").empty() && key) {
      token_ = result.Header("tk");
      key_ = *key;
    }
  }
  return result;
}

HttpResult ServiceClient::Login(const std::string& code) {
  std::string query = "/login?pn=" + Protocol::Encode(packageId_) + "&v=1.0.4";
  return TakeCredentials(Raw("POST", query,
                             {"Content-Type: application/x-www-form-urlencoded", "dv: test-device"},
                             "code=" + Protocol::Encode(code)));
}

// The request is signed with the old credentials, which are replaced only when the answer arrives.
HttpResult ServiceClient::Bind(const std::string& code) {
  return TakeCredentials(PostForm("/user/bindWechat", {{"code", code}}));
}

// Signs the raw values sorted by name but sends them encoded in their given order. With
// amount=1000 the signed text is nonce, timestamp, amount, pn, v and then the key. Names should be
// distinct, as the sort promises no order between equal ones.
ServiceClient::Prepared ServiceClient::Sign(const std::string& path, const Fields& fields,
                                            const Signing& signing) {
  // Drawn from one sequence for every client of the test, so no two honest requests of a player
  // share a nonce (as the game never does within a second).
  static std::atomic<unsigned> nonces{std::random_device{}() % 800000};
  Fields all = {{"pn", packageId_}, {"v", "1.0.4"}};
  for (const auto& f : fields) all.push_back(f);
  Fields sorted = all;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const long long ts = signing.timestamp.value_or(now_());
  // Stays within 100000 to 899999, always six digits: a count of 799999 gives 899999 and 800000
  // starts again at 100000. The counter moves on even when the caller sets the nonce.
  const int nonce = signing.nonce.value_or(static_cast<int>(100000 + nonces++ % 800000));
  std::string text = "nonce=" + std::to_string(nonce) + "&timestamp=" + std::to_string(ts) + "&";
  for (const auto& [k, v] : sorted) text += k + "=" + v + "&";
  text += "key=" + signing.keyOverride.value_or(Protocol::Base64(key_));
  Prepared p;
  p.pathAndQuery = path + "?" + Joined(all, true);
  p.headers = {"ts: " + std::to_string(ts), "nc: " + std::to_string(nonce),
               "sg: " + Protocol::Md5Hex(text)};
  if (signing.sendToken) p.headers.push_back("Authorization: Bearer " + token_);
  return p;
}

HttpResult ServiceClient::Get(const std::string& path, const Fields& fields,
                              const Signing& signing) {
  Prepared p = Sign(path, fields, signing);
  p.headers.insert(p.headers.begin(), "Content-Type: application/json;charset=utf-8");
  return Raw("GET", p.pathAndQuery, p.headers);
}

// Only pn and v are signed; the form goes into the body outside the signature, as the JSON does in
// PostJson.
HttpResult ServiceClient::PostForm(const std::string& path, const Fields& form,
                                   const Signing& signing) {
  Prepared p = Sign(path, {}, signing);
  p.headers.insert(p.headers.begin(), "Content-Type: application/x-www-form-urlencoded");
  return Raw("POST", p.pathAndQuery, p.headers, Joined(form, true));
}

HttpResult ServiceClient::PostJson(const std::string& path, const nlohmann::json& body,
                                   const Signing& signing) {
  Prepared p = Sign(path, {}, signing);
  p.headers.insert(p.headers.begin(), "Content-Type: application/json;charset=utf-8");
  return Raw("POST", p.pathAndQuery, p.headers, body.dump());
}

}  // namespace servicestest
