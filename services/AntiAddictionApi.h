// The anti-addiction service: checks a signed real-name request and answers whether the
// identity-card number is valid and the birthday it holds. Names and numbers are never logged.
#pragma once

#include "services/ApiRouter.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"

namespace services {

class AntiAddictionApi {
 public:
  AntiAddictionApi(const ServicesSettings& settings, const ServerClock& clock);

  void Register(ApiRouter& router);

 private:
  ApiReply Check(ApiCall& call);

  const ServicesSettings& settings_;
  const ServerClock& clock_;
};

}  // namespace services
