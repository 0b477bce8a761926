// Stand-in for com.lumo.bm3.tdanalysis.LumoAnalyticsSDK, the collector behind the game's
// analytics client library. "sharedInstance"(activity, app id, server address) gives the
// collector of one project (the same object for the same app id) and writes its start line;
// "enableTrackLog" switches its debug lines. Each collector keeps what the real one keeps (the
// distinct id, the account, super properties, timed events, opt-out and the pause switch) and
// batches the events and user-profile calls it accepts: a batch goes out, one line an event,
// to DATA/lumo_analytics.jsonl at 20 lines, on "flush", at the first call 15 s of game time
// after its oldest line, and when the collector goes away:
//   {"t":"yyyy-MM-dd HH:mm:ss","appid":"...","type":"init","server":"..."}
//   {"t":"...","appid":"...","type":"track","event":"level","time":"yyyy-MM-dd HH:mm:ss.SSS",
//    "zone_offset":8.0,"distinct_id":"...","account_id":"...","properties":{...}}
// type is track, user_set, user_setOnce, user_add, user_unset, user_del; an event's properties
// are the super properties with the event's own over them, and "#duration" (seconds) for a
// timed one; "account_id" only while logged in. A light instance ("createLightInstance") shares
// its parent's project and batch and keeps an identity and super properties of its own. The
// install's distinct id and device id are kept in DATA/lumo_distinct_id and DATA/lumo_device_id.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/JsonLinesLog.h"

namespace bridge::standin {

inline constexpr const char* kLumoAnalyticsClass = "com.lumo.bm3.tdanalysis.LumoAnalyticsSDK";

class LumoBatch;

class LumoAnalyticsStandin : public java::JavaClassStandin {
 public:
  // The stream the collectors' batches go to (lumo_analytics.jsonl) and the data folder that
  // keeps the install's ids ("": none kept).
  LumoAnalyticsStandin(std::shared_ptr<JsonLinesLog> stream, std::string dataFolder);
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

 private:
  std::string DataFile(const std::string& name) const;
  std::shared_ptr<JsonLinesLog> stream_;
  std::string dataFolder_;
  std::map<std::string, java::JavaObjectPtr> collectors_;
  std::shared_ptr<bool> trackLog_ = std::make_shared<bool>(false);
};

// One collector: a project's shared instance or a light instance of it.
class LumoAnalyticsObject : public java::JavaObject {
 public:
  // deviceIdFile: where the install's device id is kept.
  LumoAnalyticsObject(std::shared_ptr<LumoBatch> batch, std::string distinctId,
                      std::string deviceIdFile);

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  // A line of this collector: type, the event's name (track only), time and properties.
  void Add(const std::string& type, const std::string& event, int64_t millis, double zoneOffset,
           nlohmann::ordered_json properties);
  void Track(const java::JavaArgs& args);
  bool Collecting() const { return !optedOut_ && enabled_; }

  std::shared_ptr<LumoBatch> batch_;
  std::string distinctId_;
  std::string deviceIdFile_;
  std::string accountId_;
  nlohmann::ordered_json superProperties_ = nlohmann::ordered_json::object();
  // Timed events: the game time each one's timer started.
  std::map<std::string, double> timers_;
  bool optedOut_ = false;
  bool enabled_ = true;
};

}  // namespace bridge::standin
