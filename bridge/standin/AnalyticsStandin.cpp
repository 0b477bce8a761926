#include "bridge/standin/AnalyticsStandin.h"

#include <openssl/rand.h>

#include <cstdio>
#include <map>

#include "bridge/standin/AdjustStandin.h"
#include "engine/App.h"
#include "engine/Files.h"

namespace bridge::standin {

namespace {

// What each analytics method of the library is in the stream, and whether its first argument is
// a name (an event, an identity) and its last one JSON properties.
struct Kind {
  const char* kind;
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
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  return j.is_discarded() ? nlohmann::ordered_json(text) : j;
}

}  // namespace

AnalyticsStandin::AnalyticsStandin(std::shared_ptr<AttributionStream> attribution)
    : attribution_(std::move(attribution)) {}

java::JavaValue AnalyticsStandin::InvokeStatic(const std::string& method, const java::JavaArgs&) {
  if (method != "instance") return {};
  if (!instance_) {
    engine::App* app = engine::App::Current();
    instance_ =
        std::make_shared<AnalyticsObject>(app ? app->PersistentDataPath() : "", attribution_);
  }
  return instance_;
}

AnalyticsObject::AnalyticsObject(std::string dataFolder,
                                 std::shared_ptr<AttributionStream> attribution)
    : java::JavaObject(kAnalyticsClass),
      dataFolder_(dataFolder),
      stream_(dataFolder.empty() ? "" : dataFolder + "/analytics.jsonl"),
      reyun_(std::move(attribution), dataFolder) {}

std::string AnalyticsObject::DistinctId() {
  if (!distinctId_.empty()) return distinctId_;
  const std::string path = dataFolder_.empty() ? "" : dataFolder_ + "/analytics_distinct_id";
  if (!path.empty()) {
    if (auto stored = engine::files::ReadAll(path); stored && stored->size() == 36) {
      distinctId_ = *stored;
      return distinctId_;
    }
  }
  // A random (version 4) UUID, as the analytics client makes one on its first start.
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return "";
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  distinctId_ = text;
  if (!path.empty()) engine::files::WriteAtomic(path, distinctId_);
  return distinctId_;
}

java::JavaValue AnalyticsObject::Invoke(const std::string& method, const java::JavaArgs& args) {
  if (method == "getThinkingDataDistinctId") return java::JavaValue(DistinctId());
  if (ReyunStandin::Handles(method)) return reyun_.Handle(method, args);
  if (method == "logAdjustEvent" || method == "setAdjustNetwork") {
    if (AdjustStandin* adjust = AdjustStandin::Current()) adjust->FromAnalytics(method, args);
    return {};
  }
  auto it = Kinds().find(method);
  if (it == Kinds().end()) return {};
  const Kind& kind = it->second;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["kind"] = kind.kind;
  if (kind.named && !args.empty()) line["name"] = args.front().AsString();
  if (kind.properties && !args.empty()) line["properties"] = Properties(args.back().AsString());
  stream_.Append(line);
  return {};
}

}  // namespace bridge::standin
