/*
 * Builds and checks signed verification ids whose four fields Issue writes and Verify reads back
 * by position, so the two must change together. Verify keeps no record: the same id verifies again
 * until it expires, and paying once is up to the caller, using AdVerification::id.
 */
#include "services/AdVerificationId.h"

#include <charconv>

#include "services/Crypto.h"
#include "services/SignedToken.h"

namespace services {
std::optional<double> AdVerificationId::ParseEcpm(const std::string& text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  int dots = 0;
  // This scan keeps out signs, exponents and words such as "inf", some of which from_chars would
  // accept.
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  // Refuses "1.2.3", ".5" and "12.", while "12" and "12.5" pass.
  if (dots > 1 || text.front() == '.' || text.back() == '.') return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || value > 1e6) return std::nullopt;
  return value;
}

std::string AdVerificationId::Issue(const std::string& adUnitId, const std::string& ecpm,
                                    const std::string& secret, long long now) {
  return SignedToken::Seal(':', "rv1", {adUnitId, ecpm, std::to_string(now), Crypto::RandomHex(16)},
                           secret);
}

std::optional<AdVerification> AdVerificationId::Verify(const std::string& stid,
                                                       const std::string& secret, long long now) {
  auto fields = SignedToken::Open(stid, ':', "rv1", 4, secret);
  if (!fields) return std::nullopt;
  auto ecpm = ParseEcpm((*fields)[1]);
  auto issuedAt = SignedToken::ParseUnsigned((*fields)[2], 12);
  if (!SignedToken::IsIdentifier((*fields)[0], 64) || !ecpm || !issuedAt ||
      !SignedToken::IsHex((*fields)[3], 16, 64)) {
    return std::nullopt;
  }
  // Tolerates an issue time up to 60 seconds ahead. With now at 10000, times from 6400 to 10060
  // are accepted.
  if (*issuedAt > now + 60 || *issuedAt < now - kLifetimeSeconds) return std::nullopt;
  AdVerification v;
  // Takes the part after the last ':', the signature, which varies with the random nonce.
  v.id = stid.substr(stid.rfind(':') + 1);
  v.adUnitId = (*fields)[0];
  v.ecpm = *ecpm;
  v.issuedAt = *issuedAt;
  return v;
}

}  // namespace services
