// Stand-in for com.vemora.analytics.Analytics: its static "instance" gives the object the game
// sends its attribution and analytics calls to. The analytics calls (events, user properties,
// the client's identities and super properties) are written to DATA/analytics.jsonl, one line a
// call with the properties exactly as the game sent them:
//   {"t":"yyyy-MM-dd HH:mm:ss","kind":"track","name":"...","properties":{...}}
// The client's distinct id is made once per install and kept in DATA/analytics_distinct_id. The
// stream is shared with the other analytics client behind the maker's library (ThinkingManager).
// The library's attribution calls go on to the stand-ins of the SDKs behind it: the Adjust
// events and network to AdjustStandin, the ReYun calls to ReyunStandin (DATA/attribution.jsonl).
#pragma once

#include <memory>
#include <string>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AttributionStream.h"
#include "bridge/standin/JsonLinesLog.h"
#include "bridge/standin/ReyunStandin.h"

namespace bridge::standin {

inline constexpr const char* kAnalyticsClass = "com.vemora.analytics.Analytics";

class AnalyticsStandin : public java::JavaClassStandin {
 public:
  // The attribution stream the ReYun calls go to, and the analytics stream (analytics.jsonl).
  AnalyticsStandin(std::shared_ptr<AttributionStream> attribution,
                   std::shared_ptr<JsonLinesLog> stream);
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

 private:
  std::shared_ptr<AttributionStream> attribution_;
  std::shared_ptr<JsonLinesLog> stream_;
  java::JavaObjectPtr instance_;
};

// The object behind "instance".
class AnalyticsObject : public java::JavaObject {
 public:
  AnalyticsObject(std::string dataFolder, std::shared_ptr<AttributionStream> attribution,
                  std::shared_ptr<JsonLinesLog> stream);

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  // The install's distinct id: read from its file, or made and written there the first time.
  std::string DistinctId();

  std::string dataFolder_;
  std::string distinctId_;
  std::shared_ptr<JsonLinesLog> stream_;
  ReyunStandin reyun_;
};

}  // namespace bridge::standin
