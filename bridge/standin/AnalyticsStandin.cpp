#include "bridge/standin/AnalyticsStandin.h"

#include <map>

#include "bridge/standin/AdjustStandin.h"
#include "bridge/standin/InstallId.h"
#include "engine/App.h"

namespace bridge::standin {

namespace {

// What each analytics method of the library is in the stream, and whether its first argument is
// a name (an event, an identity) and its last one JSON properties.
struct Kind {
  const char* kind;
  // When set, the first argument is written as "name"; when properties is set, the last argument
  // is parsed and written as "properties".
  bool named;
  bool properties;
};
const std::map<std::string, Kind>& Kinds() {
  static const std::map<std::string, Kind> kinds = {
      {"logThinkingDataEvent", {"track", true, true}},
      {"setThinkingDataUserProperty", {"user_set", false, true}},
      {"setThinkingDataUserOnce", {"user_setOnce", false, true}},
      {"setThinkingDataUserAdd", {"user_add", false, true}},
      {"deleteThinkingDataUser", {"user_delete", false, false}},
      {"setThinkingDataUserSuperProperty", {"super_set", false, true}},
      {"unSetThinkingDataUserSuperProperty", {"super_unset", true, false}},
      {"logThinkingDataTimeEvent", {"time_event", true, false}},
      {"setThinkingDataVisitorID", {"visitor_id", true, false}},
      {"setThinkingDataUserID", {"login", true, false}},
      {"setThinkingDataLogout", {"logout", false, false}},
  };
  return kinds;
}

// The properties as the game wrote them: the JSON they hold, members and order kept; a text
// that is no JSON stays text.
nlohmann::ordered_json Properties(const std::string& text) {
  // With exceptions turned off, a failed parse gives a discarded value instead of throwing. So
  // {"b":1,"a":2} stays an object with b first, while the text abc is logged as the string "abc".
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  return j.is_discarded() ? nlohmann::ordered_json(text) : j;
}

}  // namespace

AnalyticsStandin::AnalyticsStandin(std::shared_ptr<AttributionStream> attribution,
                                   std::shared_ptr<JsonLinesLog> stream)
    : attribution_(std::move(attribution)), stream_(std::move(stream)) {}

java::JavaValue AnalyticsStandin::InvokeStatic(const std::string& method, const java::JavaArgs&) {
  if (method != "instance") return {};
  if (!instance_) {
    engine::App* app = engine::App::Current();
    // Without a running App the folder is empty, and DistinctId() then passes InstallId an empty
    // path. Later calls get this same object back, so its folder doesn't change.
    instance_ = std::make_shared<AnalyticsObject>(app ? app->PersistentDataPath() : "",
                                                  attribution_, stream_);
  }
  return instance_;
}

AnalyticsObject::AnalyticsObject(std::string dataFolder,
                                 std::shared_ptr<AttributionStream> attribution,
                                 std::shared_ptr<JsonLinesLog> stream)
    : java::JavaObject(kAnalyticsClass),
      dataFolder_(dataFolder),
      stream_(std::move(stream)),
      reyun_(std::move(attribution), dataFolder) {}

std::string AnalyticsObject::DistinctId() {
  // The id is fetched once and then served from memory, so the object gives the same id for its
  // whole life.
  if (distinctId_.empty())
    distinctId_ = InstallId::Kept(dataFolder_.empty() ? "" : dataFolder_ + "/analytics_distinct_id",
                                  InstallId::Form::Uuid);
  return distinctId_;
}

java::JavaValue AnalyticsObject::Invoke(const std::string& method, const java::JavaArgs& args) {
  if (method == "getThinkingDataDistinctId") return java::JavaValue(DistinctId());
  // The forwarded calls return before the table lookup, so they add no line to the analytics
  // stream here.
  if (ReyunStandin::Handles(method)) return reyun_.Handle(method, args);
  if (method == "logAdjustEvent" || method == "setAdjustNetwork") {
    // With no current AdjustStandin the call is dropped, and the game still gets an empty value.
    if (AdjustStandin* adjust = AdjustStandin::Current()) adjust->FromAnalytics(method, args);
    return {};
  }
  auto it = Kinds().find(method);
  // A method missing from the table is ignored: no line, empty result.
  if (it == Kinds().end()) return {};
  const Kind& kind = it->second;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["kind"] = kind.kind;
  if (kind.named && !args.empty()) line["name"] = args.front().AsString();
  if (kind.properties && !args.empty()) line["properties"] = Properties(args.back().AsString());
  if (stream_) stream_->Append(line);
  return {};
}

}  // namespace bridge::standin
