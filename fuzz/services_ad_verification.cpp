// Verification ids of watched videos, as the game server checks them before paying a packet.
// Checks: any text either verifies or not, and only under the network's secret; the fields of an
// id (ad unit, eCPM, issue time, nonce) are sealed as the network would and verify only when
// each is of its kind and the id is within its lifetime, giving back what was sealed; an id
// the network issues verifies to its ad unit and eCPM.
#include <charconv>

#include "FuzzSupport.h"
#include "SignedIdInput.h"
#include "services/AdVerificationId.h"
#include "services/SignedToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  using services::AdVerificationId;
  constexpr long long kNow = fuzz_support::SignedIdInput::kNow;
  const std::string secret = "ad-network-secret";
  const fuzz_support::SignedIdInput in(data, size, 4000);
  const std::string& unit = in.first;
  const std::string& ecpm = in.second;
  const long long issuedAt = in.issuedAt;
  const std::string& nonce = in.nonce;
  const std::string& text = in.text;

  if (auto v = AdVerificationId::Verify(text, secret, kNow))
    Check(services::SignedToken::Open(text, ':', "rv1", 4, secret).has_value(),
          "only a signed id verifies");

  const std::string sealed = services::SignedToken::Seal(
      ':', "rv1", {unit, ecpm, std::to_string(issuedAt), nonce}, secret);
  if (auto v = AdVerificationId::Verify(sealed, secret, kNow)) {
    Check(services::SignedToken::IsIdentifier(unit, 64), "the ad unit is an identifier");
    Check(services::SignedToken::IsHex(nonce, 16, 64), "the nonce is hex");
    Check(issuedAt >= kNow - AdVerificationId::kLifetimeSeconds && issuedAt <= kNow + 60,
          "the id is within its lifetime");
    double value = -1;
    auto [end, ec] = std::from_chars(ecpm.data(), ecpm.data() + ecpm.size(), value);
    Check(ec == std::errc() && end == ecpm.data() + ecpm.size() && v->ecpm == value && value >= 0 &&
              value <= 1e6,
          "the eCPM is the plain number sealed");
    Check(v->adUnitId == unit && v->issuedAt == issuedAt &&
              v->id == sealed.substr(sealed.rfind(':') + 1),
          "the id gives back what was sealed");
    Check(!AdVerificationId::Verify(sealed, secret + "x", kNow), "another secret verifies nothing");
  }

  if (services::SignedToken::IsIdentifier(unit, 64)) {
    const std::string issued = AdVerificationId::Issue(unit, "12.5", secret, kNow);
    auto v = AdVerificationId::Verify(issued, secret, kNow);
    Check(v && v->adUnitId == unit && v->ecpm == 12.5, "an issued id verifies to what it says");
    Check(!AdVerificationId::Verify(issued, secret, kNow + AdVerificationId::kLifetimeSeconds + 1),
          "an id past its lifetime verifies nothing");
  }
  return 0;
}
