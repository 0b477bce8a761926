// WeChat authorization codes, issued by the stand-in WeChat service and accepted by the login:
// "wx1.<account>.<nickname, base64url>.<issued at, unix s>.<nonce hex>.<hmac-sha256 hex>".
#pragma once

#include <optional>
#include <string>

namespace services {

struct WechatIdentity {
  std::string codeId;  // unique per code, remembered so a code works once
  long long issuedAt = 0;
  std::string openId;    // stable for the account
  std::string nickname;  // UTF-8, may be empty
};

class WechatCode {
 public:
  static constexpr long long kLifetimeSeconds = 300;

  // Checks the signature and the issue time; nullopt for a code that is not ours or expired.
  static std::optional<WechatIdentity> Verify(const std::string& code, const std::string& secret,
                                              long long now);
  // A fresh code for the account (nickname cut to what a code holds by the caller).
  static std::string Issue(const std::string& account, const std::string& nickname,
                           const std::string& secret, long long now);
  // The open id of a stand-in account: "o" + 27 characters of base64url(HMAC(secret, account)).
  static std::string OpenIdFor(const std::string& account, const std::string& secret);
};

}  // namespace services
