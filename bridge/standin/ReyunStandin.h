// Stand-in for ReYun behind the maker's analytics library: its start ("initReyun" with the app
// key and channel), its events by name ("setTrackingEvent") and the device's ReYun id
// ("getRenYunId"). Every call goes to DATA/attribution.jsonl with "sdk":"reyun". As the real SDK
// does, the id is there only a while after the start (setting reyunStandin.idDelay, seconds):
// until then it answers "". The install keeps its id in DATA/reyun_id.
#pragma once

#include <memory>
#include <string>

#include "bridge/java/JavaValue.h"
#include "bridge/standin/AttributionStream.h"

namespace bridge::standin {

class ReyunStandin {
 public:
  // The methods of the analytics library that are ReYun's.
  static bool Handles(const std::string& method);

  ReyunStandin(std::shared_ptr<AttributionStream> stream, std::string dataFolder);
  java::JavaValue Handle(const std::string& method, const java::JavaArgs& args);

  bool Started() const { return started_; }

 private:
  std::shared_ptr<AttributionStream> stream_;
  std::string dataFolder_;
  bool started_ = false;
  double startedAt_ = 0;
};

}  // namespace bridge::standin
