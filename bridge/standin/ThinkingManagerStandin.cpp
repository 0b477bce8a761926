/*
 * Turns calls into records: the static "instance" call gives one object made on first use, and a
 * call on that object is answered with the kept distinct id or appended as a JSON line to the
 * stream that both classes share.
 */
#include "bridge/standin/ThinkingManagerStandin.h"

#include "bridge/standin/AttributionStream.h"
#include "bridge/standin/InstallId.h"
#include "engine/App.h"

namespace bridge::standin {

ThinkingManagerStandin::ThinkingManagerStandin(std::shared_ptr<JsonLinesLog> stream)
    : stream_(std::move(stream)) {}

java::JavaValue ThinkingManagerStandin::InvokeStatic(const std::string& method,
                                                     const java::JavaArgs&) {
  if (method != "instance") return {};
  // Kept for later calls, so the folder is fixed here: without an App at this moment it stays
  // empty, and the distinct id then gets no file path.
  if (!instance_) {
    engine::App* app = engine::App::Current();
    instance_ =
        std::make_shared<ThinkingManagerObject>(app ? app->PersistentDataPath() : "", stream_);
  }
  return instance_;
}

ThinkingManagerObject::ThinkingManagerObject(std::string dataFolder,
                                             std::shared_ptr<JsonLinesLog> stream)
    : java::JavaObject(kThinkingManagerClass),
      dataFolder_(std::move(dataFolder)),
      stream_(std::move(stream)) {}

java::JavaValue ThinkingManagerObject::Invoke(const std::string& method,
                                              const java::JavaArgs& args) {
  if (method == "getDistinctId")
    return java::JavaValue(InstallId::Kept(
        dataFolder_.empty() ? "" : dataFolder_ + "/analytics_distinct_id", InstallId::Form::Uuid));
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["sdk"] = "bw";
  line["call"] = method;
  line["args"] = AttributionStream::Args(args);
  // Without a stream the line is dropped, and the caller still gets the empty value.
  if (stream_) stream_->Append(line);
  return {};
}

}  // namespace bridge::standin
