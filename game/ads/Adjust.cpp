/*
 * Starts the Adjust SDK through its Java class and carries the attribution it reports back into
 * the game. InitAdjustWithDeepConversion builds the configuration; Start keeps its callback in the
 * scene's Adjust object and passes the rest to Java. The attribution comes back as a message to
 * that object, where OnAttribution turns the text into a record and calls the stored callback,
 * which for the game's own start is AttributionHandler. That handler copies the result to the
 * legacy player record and to the analytics clients. The static instance joins the two halves,
 * holding both the callback and the overwrite tracker.
 */
#include "game/ads/Adjust.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "bridge/java/JavaObject.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/Analytics.h"
#include "game/ads/AndroidManager.h"
#include "game/analytics/BwAnalytics.h"
#include "game/player/UserData.h"
#include "game/server/RecordReader.h"
#include "game/util/Fun.h"

Adjust* Adjust::instance = nullptr;

namespace {
constexpr const char* kAdImpressionClass = "com.vemora.analytics.AdjustAdImpressionData";
// The second analytics bridge's user property of the install's Adjust id.
std::string AttributionId(const std::string& adid) {
  return nlohmann::ordered_json{{"attribution_id", adid}}.dump();
}
}  // namespace

void Adjust::Awake() {
  // A second Adjust object stops here, so the message handler stays with the first one, which also
  // holds the callback.
  if (!RegisterInstance(instance, InstanceRule::KeepFirst)) return;
  RegisterMessage(kAttributionMethod, [this](const std::string& text) { OnAttribution(text); });
}

Adjust* Adjust::Instance() {
  if (instance) return instance;
  engine::App* app = engine::App::Current();
  if (!app) return nullptr;
  // Awake fills the static instance while the component is being added, which is why the static is
  // returned and not the result of AddComponent.
  app->CreateObject(kObjectName)->AddComponent<Adjust>();
  return instance;
}

void Adjust::Start(const AdjustConfig& config) {
  Adjust* sdk = Instance();
  // Stored before the Java call, so an attribution that arrives early finds its handler. A
  // configuration without a callback clears the one from an earlier start.
  if (sdk) sdk->attributionChanged_ = config.attributionChanged;
  // The attribution comes back to this object when there is a callback to hand it to.
  const bool answer = sdk && config.attributionChanged;
  // The arguments go by position: token, environment, log level, secret id, four secret parts,
  // default tracker, then the object and method to answer to. The last two are empty when nobody
  // listens, for example without an App; the SDK is started all the same.
  bridge::java::JavaClass(kJavaClass)
      .CallStatic("start", {config.appToken, AdjustConfig::EnvironmentName(config.environment),
                            AdjustConfig::LogLevelName(config.logLevel), config.secretId,
                            config.secretInfo[0], config.secretInfo[1], config.secretInfo[2],
                            config.secretInfo[3], config.defaultTracker, answer ? kObjectName : "",
                            answer ? kAttributionMethod : ""});
}

std::string Adjust::GetAdid() {
  return bridge::java::JavaClass(kJavaClass).CallStatic("getAdid").AsString();
}

void Adjust::ReadOaid() {
  bridge::java::JavaClass(kJavaClass)
      .CallStatic("readOaid", {ORBSDK::AndroidManager::GetContext()});
}

void Adjust::ReadImei() {
  bridge::java::JavaClass(kJavaClass)
      .CallStatic("readImei", {ORBSDK::AndroidManager::GetContext()});
}

void Adjust::OnAttribution(const std::string& text) {
  const std::optional<AdjustAttribution> attribution =
      RecordReader::Read<AdjustAttribution>(nlohmann::json(text));
  if (!attribution) {
    spdlog::warn("adjust: attribution that is no attribution record ignored");
    return;
  }
  // Empty when the last Start had no callback; calling an empty std::function would throw.
  if (attributionChanged_) attributionChanged_(*attribution);
}

void Adjust::InitAdjustWithDeepConversion(const std::string& appToken, int64_t secretID, int64_t s1,
                                          int64_t s2, int64_t s3, int64_t s4, bool productionModel,
                                          const std::string& overwriteTracker) {
  if (appToken.empty()) return;
  Fun::Log("初始化深度归因的Adjust");
  ReadOaid();
  ReadImei();
  // With productionModel true, Start sends "production" and "suppress"; with false, "sandbox" and
  // "verbose".
  AdjustConfig config(appToken, productionModel ? AdjustConfig::Environment::Production
                                                : AdjustConfig::Environment::Sandbox);
  config.SetLogLevel(productionModel ? AdjustConfig::LogLevel::Suppress
                                     : AdjustConfig::LogLevel::Verbose);
  config.SetAppSecret(secretID, s1, s2, s3, s4);
  if (!overwriteTracker.empty()) {
    // Must be set before Start, because AttributionHandler reads it to choose which source to
    // report. An empty argument leaves an earlier tracker in place.
    if (Adjust* sdk = Instance()) sdk->mOverwriteTracker = overwriteTracker;
    config.SetDefaultTracker(overwriteTracker);
  }
  config.SetAttributionChangedDelegate(AttributionHandler);
  Start(config);
  bridge::java::JavaClass(kAdImpressionClass).CallStatic("updateAdImpressionData");
  // An empty id is not sent here; AttributionHandler sets the same property once the attribution
  // arrives.
  if (const std::string adid = GetAdid(); !adid.empty())
    Brightwell::BwAnalytics::SetUserProperty(AttributionId(adid), false);
}

void Adjust::AttributionHandler(const AdjustAttribution& a) {
  Fun::Log("归因回传：" + a.network);
  // Empty values are skipped so that they don't wipe a channel or id the record already has.
  if (UserData* legacy = UserData::inst) {
    if (!a.network.empty()) legacy->userNetworkChannel = a.network;
    if (!a.adid.empty()) legacy->adID = a.adid;
  }
  Brightwell::BwAnalytics::SetUserProperty(AttributionId(a.adid), false);
  ORBSDK::Analytics::SaveAttribution(a.adid);
  ORBSDK::Analytics::SetThinkUserOnce(nlohmann::ordered_json{{"adid", a.adid},
                                                             {"network", a.network},
                                                             {"adgroup", a.adgroup},
                                                             {"campaign", a.campaign},
                                                             {"creative", a.creative},
                                                             {"clickLabel", a.clickLabel},
                                                             {"trackerName", a.trackerName},
                                                             {"trackerToken", a.trackerToken}});
  // Network, ad group, campaign, creative, in this order: the ad group goes where the bridge
  // names the campaign, as the second client's data has always had it.
  Brightwell::BwAnalytics::UpdateTrackerNetwork(a.network, a.adgroup, a.campaign, a.creative);
  ORBSDK::Analytics::SetThinkUser(nlohmann::ordered_json{{"adjust_network", a.network},
                                                         {"adjust_canpaign", a.campaign},
                                                         {"adjust_adgroup", a.adgroup},
                                                         {"adjust_creative", a.creative}});
  // An overwrite tracker replaces the reported source. With tracker "abc", USER_ONCE_SOURCE and
  // USER_SOURCE are both "abc" and no USER_CAMPAIGN is sent; without one, USER_SOURCE is the
  // attribution's tracker name and USER_CAMPAIGN its campaign.
  const std::string tracker = instance ? instance->mOverwriteTracker : "";
  if (tracker.empty()) {
    ORBSDK::Analytics::SetThinkUser(
        nlohmann::ordered_json{{"USER_CAMPAIGN", a.campaign}, {"USER_SOURCE", a.trackerName}});
  } else {
    ORBSDK::Analytics::SetThinkUserOnce(nlohmann::ordered_json{{"USER_ONCE_SOURCE", tracker}});
    ORBSDK::Analytics::SetThinkUser(nlohmann::ordered_json{{"USER_SOURCE", tracker}});
  }
}
