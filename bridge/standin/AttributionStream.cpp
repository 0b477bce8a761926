/*
 * Builds one JSON line for each attribution call and appends it to a log that the stream owns.
 */
#include "bridge/standin/AttributionStream.h"

#include "bridge/java/JavaObject.h"
#include "engine/App.h"

namespace bridge::standin {

void AttributionStream::Write(const std::string& sdk, const std::string& call,
                              nlohmann::ordered_json args, const std::string& event) {
  // The folder is looked up at the first write rather than at construction, and the log made then
  // is kept for the later calls.
  if (!log_) {
    engine::App* app = engine::App::Current();
    const std::string folder = app ? app->PersistentDataPath() : "";
    log_ = std::make_unique<JsonLinesLog>(folder.empty() ? "" : folder + "/attribution.jsonl");
  }
  // An ordered object keeps the keys in the order they are set here.
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["sdk"] = sdk;
  line["call"] = call;
  line["args"] = std::move(args);
  if (!event.empty()) line["event"] = event;
  log_->Append(line);
}

nlohmann::ordered_json AttributionStream::Args(const java::JavaArgs& args) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const java::JavaValue& v : args) {
    std::visit(
        [&out](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // An empty value becomes null, but a null object pointer becomes an empty string. An
          // empty value followed by the text x gives [null,"x"].
          if constexpr (std::is_same_v<T, std::monostate>)
            out.push_back(nullptr);
          else if constexpr (std::is_same_v<T, std::shared_ptr<java::JavaObject>>)
            out.push_back(x ? x->ClassName() : std::string());
          else
            out.push_back(x);
        },
        v.Raw());
  }
  return out;
}

}  // namespace bridge::standin
