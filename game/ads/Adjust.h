// The Adjust SDK for the engine: starts the Android SDK with a configuration, reads the device
// ids it needs (OAID, IMEI), answers the device's Adjust id, and hands the install's
// attribution, which the Android side reports to the scene object "Adjust", to the
// configuration's callback. InitAdjustWithDeepConversion is the game's start of it, with the
// handler that passes the attribution on to the legacy record and to analytics.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "game/ads/AdjustAttribution.h"
#include "game/ads/AdjustConfig.h"

class Adjust : public engine::Component {
 public:
  static Adjust* instance;
  static constexpr const char* kObjectName = "Adjust";
  static constexpr const char* kJavaClass = "com.adjust.sdk.Adjust";
  // The message the Android side sends the attribution with.
  static constexpr const char* kAttributionMethod = "AttributionCallback";

  void Awake() override;

  // Starts the SDK; its scene object is made first when the scene has none.
  static void Start(const AdjustConfig& config);
  // The device's Adjust id; "" until the SDK has one.
  static std::string GetAdid();
  // Let the SDK read the device's OAID and IMEI.
  static void ReadOaid();
  static void ReadImei();

  // The game's start of Adjust: the device ids, the app token in production or sandbox with
  // its log level, the app secret, the channel's tracker code as the default tracker and the
  // attribution handler; then the ad-revenue hand-over and, when the SDK already knows the
  // device, its Adjust id for the second analytics bridge. Nothing without an app token.
  static void InitAdjustWithDeepConversion(const std::string& appToken, int64_t secretID,
                                           int64_t s1, int64_t s2, int64_t s3, int64_t s4,
                                           bool productionModel,
                                           const std::string& overwriteTracker);

  // The tracker code the game started Adjust with ("" for none).
  std::string mOverwriteTracker;

 private:
  // The scene's Adjust object, made when missing (null without an App).
  static Adjust* Instance();
  void OnAttribution(const std::string& text);
  // What the game does with the install's attribution.
  static void AttributionHandler(const AdjustAttribution& attribution);

  std::function<void(const AdjustAttribution&)> attributionChanged_;
};
