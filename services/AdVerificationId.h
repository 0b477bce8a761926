// Verification ids ("stid") of watched rewarded videos, issued by the stand-in ad network:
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

  // A fresh id for a video of that ad unit and eCPM (plain decimal text) completed now.
  static std::string Issue(const std::string& adUnitId, const std::string& ecpm,
                           const std::string& secret, long long now);
  static std::optional<AdVerification> Verify(const std::string& stid, const std::string& secret,
                                              long long now);
  // Plain decimal eCPM text (digits with at most one '.' inside, at most 16 characters, at most
  // a million), as the ad network reports it.
  static std::optional<double> ParseEcpm(const std::string& text);
};

}  // namespace services
