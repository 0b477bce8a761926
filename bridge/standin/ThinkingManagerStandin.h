// Stand-in for com.vemora.analytics.thinking.ThinkingManager, the second analytics client of the
// maker's library: its static "instance" gives the object the game's second analytics bridge
// calls. Every call but the distinct-id query is a line of DATA/analytics.jsonl (the stream the
// first client writes too), with its arguments as sent (a Java object as its class name):
//   {"t":"yyyy-MM-dd HH:mm:ss","sdk":"bw","call":"initThinkingData","args":[...]}
// The distinct id is the install's analytics distinct id (DATA/analytics_distinct_id).
#pragma once

#include <memory>
#include <string>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/JsonLinesLog.h"

namespace bridge::standin {

inline constexpr const char* kThinkingManagerClass =
    "com.vemora.analytics.thinking.ThinkingManager";

class ThinkingManagerStandin : public java::JavaClassStandin {
 public:
  // The analytics stream (analytics.jsonl) the calls go to.
  explicit ThinkingManagerStandin(std::shared_ptr<JsonLinesLog> stream);
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

 private:
  std::shared_ptr<JsonLinesLog> stream_;
  java::JavaObjectPtr instance_;
};

// The object behind "instance".
class ThinkingManagerObject : public java::JavaObject {
 public:
  ThinkingManagerObject(std::string dataFolder, std::shared_ptr<JsonLinesLog> stream);

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  std::string dataFolder_;
  std::shared_ptr<JsonLinesLog> stream_;
};

}  // namespace bridge::standin
