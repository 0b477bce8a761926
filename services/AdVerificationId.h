// Verification ids ("stid") of watched rewarded videos, made by the ad stand-in:
// "rv1:<ad unit id>:<eCPM>:<issued at, unix s>:<nonce hex>:<hmac-sha256 hex>".
#pragma once

#include <optional>
#include <string>

namespace services {

struct AdVerification {
  std::string id;  // unique per verification id, remembered so it pays once
  std::string adUnitId;
  double ecpm = 0;
  long long issuedAt = 0;
};

class AdVerificationId {
 public:
  static constexpr long long kLifetimeSeconds = 3600;

  static std::optional<AdVerification> Verify(const std::string& stid, const std::string& secret,
                                              long long now);
};

}  // namespace services
