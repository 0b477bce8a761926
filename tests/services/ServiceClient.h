// A raw HTTP client of the stand-in services for the tests: it speaks the game's request
// protocol on its own (signature, "st" decoding, WeChat codes, verification ids), written
// from the protocol rather than from the services' code, so a mistake on one side shows.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace servicestest {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  nlohmann::json envelope;  // discarded when the body is not JSON

  int Code() const;
  const nlohmann::json& Records() const;
  std::string Header(const std::string& name) const;
};

// Test-side copies of the protocol's building blocks.
struct Protocol {
  static std::string Md5Hex(const std::string& data);
  static std::string HmacHex(const std::string& key, const std::string& data);
  static std::string Base64(const std::string& data);
  static std::optional<std::string> Unbase64(const std::string& text);
  static std::string Base64Url(const std::string& data);
  static std::string Encode(const std::string& text);  // RFC 3986
  static std::string RandomHex(int bytes);
  // A WeChat code of the desktop stand-in for an account.
  static std::string WechatCode(const std::string& secret, const std::string& account,
                                const std::string& nickname, long long issuedAt);
  // A verification id of the ad stand-in.
  static std::string Stid(const std::string& secret, const std::string& adUnit,
                          const std::string& ecpm, long long issuedAt);
  // The key of an "st" header, assembled as the client does; nullopt for another selector.
  static std::optional<std::string> KeyFromSt(const std::string& st,
                                              const std::map<char, std::array<int, 6>>& orders,
                                              char* selector = nullptr);
};

// How a request is signed; the defaults make a correct request.
struct Signing {
  std::optional<long long> timestamp;
  std::optional<int> nonce;
  std::optional<std::string> keyOverride;  // sign with this key text instead of Base64(key)
  bool sendToken = true;
};

class ServiceClient {
 public:
  ServiceClient(std::string baseUrl, std::string packageId,
                std::map<char, std::array<int, 6>> orders, std::function<long long()> now);
  ~ServiceClient();
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  HttpResult Raw(const std::string& method, const std::string& pathAndQuery,
                 const std::vector<std::string>& headers = {}, const std::string& body = {});

  // POST "/login" with the code; on success keeps the token and the key from "tk" and "st".
  HttpResult Login(const std::string& code);
  // POST "/user/bindWechat" (signed) with the code; keeps the new credentials on success.
  HttpResult Bind(const std::string& code);

  HttpResult Get(const std::string& path, const Fields& fields = {}, const Signing& signing = {});
  HttpResult PostForm(const std::string& path, const Fields& form, const Signing& signing = {});
  HttpResult PostJson(const std::string& path, const nlohmann::json& body,
                      const Signing& signing = {});

  // The headers and address of a signed request, for sending a request twice.
  struct Prepared {
    std::string pathAndQuery;
    std::vector<std::string> headers;
  };
  Prepared Sign(const std::string& path, const Fields& fields, const Signing& signing);

  const std::string& Token() const { return token_; }
  const std::string& Key() const { return key_; }
  void SetCredentials(std::string token, std::string key) {
    token_ = std::move(token);
    key_ = std::move(key);
  }

 private:
  HttpResult TakeCredentials(HttpResult result);

  std::string baseUrl_;
  std::string packageId_;
  std::map<char, std::array<int, 6>> orders_;
  std::string token_;
  std::string key_;
  std::function<long long()> now_;
  void* curl_ = nullptr;
};

}  // namespace servicestest
