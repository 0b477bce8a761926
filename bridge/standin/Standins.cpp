// Registers the stand-in of every Java class the game calls.
#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/AdsStandin.h"
#include "bridge/standin/AnalyticsStandin.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "bridge/standin/WechatStandin.h"

namespace bridge::java {

void RegisterStandins(JavaEnv& env) {
  env.RegisterClass(standin::kPlayerClass, std::make_shared<standin::PlayerClassStandin>());
  env.RegisterClass(standin::kCommonUtilsClass, std::make_shared<standin::CommonUtilsStandin>());
  env.RegisterClass(standin::kAnalyticsClass, std::make_shared<standin::AnalyticsStandin>());
  env.RegisterClass(standin::kWechatClass, std::make_shared<standin::WechatStandin>());
  env.RegisterClass(standin::kAdsClass, std::make_shared<standin::AdsStandin>());
}

}  // namespace bridge::java
