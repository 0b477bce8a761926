/*
 * Logs each call to the attribution stream and plays an SDK whose id becomes available only some
 * time after its start. Handle records the first initReyun on the game clock, and getRenYunId
 * compares that time with IdDelay before it reads or creates the kept id.
 */
#include "bridge/standin/ReyunStandin.h"

#include "bridge/standin/InstallId.h"
#include "engine/App.h"

namespace bridge::standin {

namespace {

constexpr double kDefaultIdDelay = 2;

// Read from the settings again for an id request after the start; a missing, non-numeric or
// negative value falls back to 2 s.
double IdDelay() {
  engine::App* app = engine::App::Current();
  if (!app) return kDefaultIdDelay;
  auto standin = app->Settings().find("reyunStandin");
  if (standin == app->Settings().end() || !standin->is_object()) return kDefaultIdDelay;
  auto delay = standin->find("idDelay");
  return delay != standin->end() && delay->is_number() && delay->get<double>() >= 0
             ? delay->get<double>()
             : kDefaultIdDelay;
}

}  // namespace

bool ReyunStandin::Handles(const std::string& method) {
  return method == "initReyun" || method == "getRenYunId" || method == "setTrackingEvent";
}

ReyunStandin::ReyunStandin(std::shared_ptr<AttributionStream> stream, std::string dataFolder)
    : stream_(std::move(stream)), dataFolder_(std::move(dataFolder)) {}

java::JavaValue ReyunStandin::Handle(const std::string& method, const java::JavaArgs& args) {
  if (stream_) stream_->Write("reyun", method, AttributionStream::Args(args));
  engine::App* app = engine::App::Current();
  // A repeated start is logged but does not restart the wait.
  if (method == "initReyun" && !started_) {
    started_ = true;
    startedAt_ = app ? app->TimeExact() : 0;
    return {};
  }
  if (method == "getRenYunId") {
    // Started at 10 with a delay of 2, calls answer "" until 12.
    if (!started_ || !app || app->TimeExact() < startedAt_ + IdDelay()) return java::JavaValue("");
    return java::JavaValue(InstallId::Kept(dataFolder_.empty() ? "" : dataFolder_ + "/reyun_id"));
  }
  return {};
}

}  // namespace bridge::standin
