// The stand-in ad network behind the ad SDK: it serves rewarded-video impressions at an eCPM of
// its own choosing and, once a served video has been watched long enough on its own clock, issues
// the signed verification id for it, once per impression.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "services/ApiRouter.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"

namespace services {

class AdNetworkApi {
 public:
  // seed fixes the eCPM draws (a seeded demo run); none draws from the system's randomness.
  AdNetworkApi(Storage& storage, const ServicesSettings& settings,
               std::optional<std::uint64_t> seed);

  // POST /adnetwork/impression {"adUnitId"}: {"impressionId", "ecpm"};
  // POST /adnetwork/complete {"impressionId"}: {"verificationId"}.
  void Register(ApiRouter& router);

  // The next eCPM of the settings' script, or one drawn from the bands, as plain decimal text
  // ("12.5").
  std::string DrawEcpm();

 private:
  ApiReply Impression(ApiCall& call);
  ApiReply Complete(ApiCall& call);

  Storage& storage_;
  const ServicesSettings& settings_;
  std::mutex randomMutex_;
  std::mt19937_64 random_;
  size_t sequenceTurn_ = 0;
};

}  // namespace services
