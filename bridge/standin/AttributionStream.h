// What the attribution SDK stand-ins received, for a person to read: DATA/attribution.jsonl of
// the run, one line a call with the arguments as they came (a Java object as its class name):
//   {"t":"yyyy-MM-dd HH:mm:ss","sdk":"adjust"|"reyun","call":"...","args":[...]}
// An Adjust event also carries, as "event", the name the build settings keep its token under
// (adjust.eventTokens), the way the attribution service's dashboard names its tokens. The Adjust
// and ReYun stand-ins share one stream; it opens at its first line.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaValue.h"
#include "bridge/standin/JsonLinesLog.h"

namespace bridge::standin {

class AttributionStream {
 public:
  void Write(const std::string& sdk, const std::string& call, nlohmann::ordered_json args,
             const std::string& event = "");
  // The arguments of a call as the stream writes them.
  static nlohmann::ordered_json Args(const java::JavaArgs& args);

 private:
  std::unique_ptr<JsonLinesLog> log_;
};

}  // namespace bridge::standin
