// Stand-in for the Android side of the Adjust SDK (com.adjust.sdk.Adjust) and of the maker's
// ad-revenue hand-over to it (com.vemora.analytics.AdjustAdImpressionData), which also takes the
// Adjust calls of the maker's analytics library (events by token, the network it keeps). Every
// call goes to DATA/attribution.jsonl with "sdk":"adjust"; the app secret's parts are written
// as "<secret>".
//
// As the real SDK does, a start is answered with the install's attribution, a while later
// (setting adjustStandin.attributionDelay, seconds), by a message to the scene object and method
// the start names: a JSON object with trackerToken, trackerName, network, campaign, adgroup,
// creative, clickLabel and adid. The attribution is decided at the install's first start: the
// tracker of the settings (adjustStandin.trackers) that the start's default tracker names, else
// the organic one (adjustStandin.organic); the install keeps it, with its Adjust id (adid), in
// DATA/adjust_install.json, and every later start reports it again. The adid is answered from
// the first attribution on.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AttributionStream.h"
#include "engine/Routine.h"

namespace bridge::standin {

inline constexpr const char* kAdjustClass = "com.adjust.sdk.Adjust";
inline constexpr const char* kAdImpressionClass = "com.vemora.analytics.AdjustAdImpressionData";

class AdjustStandin : public java::JavaClassStandin {
 public:
  // The arguments of "start", in order.
  enum StartArg {
    kAppToken,
    kEnvironment,  // "production" or "sandbox"
    kLogLevel,     // "verbose" ... "suppress"
    kSecretId,
    kSecretInfo1,  // the four parts of the app secret
    kSecretInfo4 = kSecretInfo1 + 3,
    kDefaultTracker,
    kCallbackObject,  // where the attribution goes ("" for nowhere)
    kCallbackMethod,
    kStartArgCount
  };

  explicit AdjustStandin(std::shared_ptr<AttributionStream> stream);
  // The stand-in of the current run, or null.
  static AdjustStandin* Current();

  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;
  // A call of the maker's analytics library that goes on to Adjust ("logAdjustEvent",
  // "setAdjustNetwork").
  void FromAnalytics(const std::string& method, const java::JavaArgs& args);

  bool Started() const { return started_; }
  // The install's attribution as last reported (null before the first).
  const nlohmann::ordered_json& Attribution() const { return attribution_; }

 private:
  void Start(const java::JavaArgs& args);
  // The attribution of a first start with this default tracker, from the settings.
  static nlohmann::ordered_json AttributionFor(const std::string& defaultTracker);
  // Reads and writes the install's adid and attribution.
  void LoadInstall();
  void SaveInstall() const;
  engine::Routine Answer(float delay, std::string defaultTracker, std::string object,
                         std::string method);

  std::shared_ptr<AttributionStream> stream_;
  std::string installFile_;
  bool started_ = false;
  std::string adid_;
  nlohmann::ordered_json attribution_;
};

}  // namespace bridge::standin
