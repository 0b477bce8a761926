// WeChat authorization codes, as the login checks them. Checks: any text either verifies or
// not, and only under WeChat's secret; the fields of a code (account, nickname, issue time,
// nonce) are sealed as WeChat would and verify only when each is of its kind and the code is
// within its lifetime, giving back the nickname sealed and the account's open id; a code
// WeChat issues verifies to its account and nickname.
#include "FuzzSupport.h"
#include "SignedIdInput.h"
#include "services/Crypto.h"
#include "services/SignedToken.h"
#include "services/WechatCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  using services::WechatCode;
  constexpr long long kNow = fuzz_support::SignedIdInput::kNow;
  const std::string secret = "wechat-secret";
  const fuzz_support::SignedIdInput in(data, size, 400);
  const std::string& account = in.first;
  const std::string& nickname = in.second;
  const long long issuedAt = in.issuedAt;
  const std::string& nonce = in.nonce;
  const std::string& text = in.text;

  if (WechatCode::Verify(text, secret, kNow))
    Check(services::SignedToken::Open(text, '.', "wx1", 4, secret).has_value(),
          "only a signed code verifies");

  const std::string sealed = services::SignedToken::Seal(
      '.', "wx1",
      {account, services::Crypto::Base64UrlEncode(nickname), std::to_string(issuedAt), nonce},
      secret);
  if (auto id = WechatCode::Verify(sealed, secret, kNow)) {
    Check(services::SignedToken::IsIdentifier(account, 64), "the account is an identifier");
    Check(services::SignedToken::IsHex(nonce, 16, 64), "the nonce is hex");
    Check(issuedAt >= kNow - WechatCode::kLifetimeSeconds && issuedAt <= kNow + 60,
          "the code is within its lifetime");
    Check(id->nickname == nickname && id->issuedAt == issuedAt, "the code gives back its fields");
    Check(id->openId == WechatCode::OpenIdFor(account, secret) && id->openId.size() == 28,
          "the open id is the account's");
    Check(!WechatCode::Verify(sealed, secret + "x", kNow), "another secret verifies nothing");
  }

  if (services::SignedToken::IsIdentifier(account, 64) && nickname.size() <= 64) {
    auto id = WechatCode::Verify(WechatCode::Issue(account, nickname, secret, kNow), secret, kNow);
    Check(id && id->nickname == nickname && id->openId == WechatCode::OpenIdFor(account, secret),
          "an issued code verifies to its account and nickname");
  }
  return 0;
}
