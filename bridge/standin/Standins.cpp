// Registers the stand-in of every Java class the game calls.
#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/AdjustStandin.h"
#include "bridge/standin/AdsStandin.h"
#include "bridge/standin/AnalyticsStandin.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "bridge/standin/WechatStandin.h"

namespace bridge::java {

void RegisterStandins(JavaEnv& env) {
  env.RegisterClass(standin::kPlayerClass, std::make_shared<standin::PlayerClassStandin>());
  env.RegisterClass(standin::kCommonUtilsClass, std::make_shared<standin::CommonUtilsStandin>());
  // The attribution SDKs behind the maker's libraries write one stream.
  auto attribution = std::make_shared<standin::AttributionStream>();
  env.RegisterClass(standin::kAnalyticsClass,
                    std::make_shared<standin::AnalyticsStandin>(attribution));
  auto adjust = std::make_shared<standin::AdjustStandin>(attribution);
  env.RegisterClass(standin::kAdjustClass, adjust);
  // The maker's ad-revenue hand-over to Adjust is a class of its own on the same SDK.
  env.RegisterClass(standin::kAdImpressionClass, adjust);
  env.RegisterClass(standin::kWechatClass, std::make_shared<standin::WechatStandin>());
  env.RegisterClass(standin::kAdsClass, std::make_shared<standin::AdsStandin>());
}

}  // namespace bridge::java
