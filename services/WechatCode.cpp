/*
 * Issues and checks signed login codes that carry their own data, so checking one needs only the
 * secret and the clock. Both directions rely on the same separator, tag and field order, which
 * must change together. Nothing here remembers a used code; codeId is what a store can record for
 * that.
 */
#include "services/WechatCode.h"

#include "services/Crypto.h"
#include "services/SignedToken.h"

namespace services {

std::optional<WechatIdentity> WechatCode::Verify(const std::string& code, const std::string& secret,
                                                 long long now) {
  auto fields = SignedToken::Open(code, '.', "wx1", 4, secret);
  if (!fields) return std::nullopt;
  const std::string& account = (*fields)[0];
  auto nickname = Crypto::Base64UrlDecode((*fields)[1]);
  auto issuedAt = SignedToken::ParseUnsigned((*fields)[2], 12);
  if (!SignedToken::IsIdentifier(account, 64) || !nickname || nickname->size() > 64 || !issuedAt ||
      !SignedToken::IsHex((*fields)[3], 16, 64)) {
    return std::nullopt;
  }
  // With now at 1000, issue times from 700 to 1060 pass; the 60 seconds ahead tolerate clocks that
  // differ.
  if (*issuedAt > now + 60 || *issuedAt < now - kLifetimeSeconds) return std::nullopt;
  WechatIdentity id;
  // The part after the last dot is the signature, which also covers the random nonce.
  id.codeId = code.substr(code.rfind('.') + 1);
  id.issuedAt = *issuedAt;
  id.openId = OpenIdFor(account, secret);
  id.nickname = *nickname;
  return id;
}

std::string WechatCode::Issue(const std::string& account, const std::string& nickname,
                              const std::string& secret, long long now) {
  // The base64url alphabet has no dot, so a nickname cannot upset the split into fields.
  return SignedToken::Seal(
      '.', "wx1",
      {account, Crypto::Base64UrlEncode(nickname), std::to_string(now), Crypto::RandomHex(16)},
      secret);
}

std::string WechatCode::OpenIdFor(const std::string& account, const std::string& secret) {
  return "o" +
         Crypto::Base64UrlEncode(Crypto::HmacSha256(secret, "openid:" + account)).substr(0, 27);
}

}  // namespace services
