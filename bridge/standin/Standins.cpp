// Registers the stand-in of every Java class the game calls.
#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/AdjustStandin.h"
#include "bridge/standin/AdsStandin.h"
#include "bridge/standin/AnalyticsStandin.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "bridge/standin/JavaDateStandin.h"
#include "bridge/standin/JavaTimeZoneStandin.h"
#include "bridge/standin/JsonObjectStandin.h"
#include "bridge/standin/LumoAnalyticsStandin.h"
#include "bridge/standin/ThinkingManagerStandin.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"

namespace bridge::java {

void RegisterStandins(JavaEnv& env) {
  env.RegisterClass(standin::kPlayerClass, std::make_shared<standin::PlayerClassStandin>());
  env.RegisterClass(standin::kCommonUtilsClass, std::make_shared<standin::CommonUtilsStandin>());
  // The attribution SDKs behind the maker's libraries write one stream.
  auto attribution = std::make_shared<standin::AttributionStream>();
  // The run's data folder holds what the analytics stand-ins write ("": nothing is written).
  engine::App* app = engine::App::Current();
  const std::string folder = app ? app->PersistentDataPath() : "";
  const auto dataFile = [&folder](const char* name) {
    return folder.empty() ? std::string() : folder + "/" + name;
  };
  // Both analytics clients of the maker's library write one stream.
  auto analytics = std::make_shared<standin::JsonLinesLog>(dataFile("analytics.jsonl"));
  env.RegisterClass(standin::kAnalyticsClass,
                    std::make_shared<standin::AnalyticsStandin>(attribution, analytics));
  env.RegisterClass(standin::kThinkingManagerClass,
                    std::make_shared<standin::ThinkingManagerStandin>(analytics));
  // The collector behind the game's analytics client library, and the Java classes it takes
  // its arguments in.
  env.RegisterClass(
      standin::kLumoAnalyticsClass,
      std::make_shared<standin::LumoAnalyticsStandin>(
          std::make_shared<standin::JsonLinesLog>(dataFile("lumo_analytics.jsonl")), folder));
  env.RegisterClass(standin::kJsonObjectClass, std::make_shared<standin::JsonObjectStandin>());
  env.RegisterClass(standin::kDateClass, std::make_shared<standin::JavaDateStandin>());
  env.RegisterClass(standin::kTimeZoneClass, std::make_shared<standin::JavaTimeZoneStandin>());
  auto adjust = std::make_shared<standin::AdjustStandin>(attribution);
  env.RegisterClass(standin::kAdjustClass, adjust);
  // The maker's ad-revenue hand-over to Adjust is a class of its own on the same SDK.
  env.RegisterClass(standin::kAdImpressionClass, adjust);
  env.RegisterClass(standin::kWechatClass, std::make_shared<standin::WechatStandin>());
  env.RegisterClass(standin::kAdsClass, std::make_shared<standin::AdsStandin>());
}

}  // namespace bridge::java
