/*
 * Turns analytics calls into JSON lines and passes them in batches to a log. InvokeStatic creates
 * one LumoAnalyticsObject per app id, and that object's Invoke handles identity, properties,
 * timers and events. Accepted events go through Add, which stamps them with the collector's
 * current identity, into a LumoBatch shared with its light instances. The batch decides when lines
 * move on to the JsonLinesLog, which in turn does the file writing. Calls that change identity,
 * super properties or timers work even while collection is paused or opted out; tracking and
 * user-profile calls do not.
 */
#include "bridge/standin/LumoAnalyticsStandin.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "bridge/standin/InstallId.h"
#include "bridge/standin/JavaDateStandin.h"
#include "bridge/standin/JavaTimeZoneStandin.h"
#include "bridge/standin/JsonObjectStandin.h"
#include "engine/App.h"

namespace bridge::standin {

namespace {

constexpr size_t kBulkLines = 20;
constexpr double kFlushInterval = 15;

double GameTime() {
  engine::App* app = engine::App::Current();
  return app ? app->TimeExact() : 0;
}

int64_t NowMillis() {
  engine::App* app = engine::App::Current();
  const auto now = app ? app->Now() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

double DeviceOffsetHours(int64_t millis) {
  return JavaTimeZone("localtime", false).OffsetHours(millis);
}

// The instant in the zone of that offset: "yyyy-MM-dd HH:mm:ss.SSS".
std::string TimeText(int64_t millis, double zoneOffset) {
  const int64_t shifted = millis + static_cast<int64_t>(std::llround(zoneOffset * 3600000.0));
  // Rounds down, also before 1970, so the millisecond part stays within 0 to 999: a shifted value
  // of -1 gives second -1 and .999.
  const int64_t seconds = shifted >= 0 ? shifted / 1000 : (shifted - 999) / 1000;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return fmt::format("{}.{:03}", buf, shifted - seconds * 1000);
}

}  // namespace

// A project's connection: the lines its collectors accepted and not yet sent, sent in batches.
class LumoBatch {
 public:
  LumoBatch(std::string appId, std::shared_ptr<JsonLinesLog> stream, std::shared_ptr<bool> trackLog)
      : appId(std::move(appId)), stream_(std::move(stream)), trackLog_(std::move(trackLog)) {}
  ~LumoBatch() { Flush(); }
  LumoBatch(const LumoBatch&) = delete;
  LumoBatch& operator=(const LumoBatch&) = delete;

  void Add(const void* owner, nlohmann::ordered_json line) {
    if (*trackLog_) spdlog::debug("lumo_analytics {}: {}", appId, line.dump());
    // An old batch goes out before the new line joins the next one.
    if (!pending_.empty() && GameTime() - oldest_ >= kFlushInterval) Flush();
    // Age counts from the batch's first line and is checked only in Add, since no timer runs: with
    // lines at 100 s and 116 s, the first goes out alone and the second starts a new batch.
    if (pending_.empty()) oldest_ = GameTime();
    pending_.push_back({owner, std::move(line)});
    if (pending_.size() >= kBulkLines) Flush();
  }
  // Forgets what one collector has not sent yet (its opt-out).
  void Drop(const void* owner) {
    // owner is only compared as an address, never dereferenced; other collectors on this batch
    // keep their lines.
    std::erase_if(pending_, [owner](auto& p) { return p.first == owner; });
  }
  void Flush() {
    if (stream_)
      for (auto& [owner, line] : pending_) stream_->Append(line);
    pending_.clear();
  }
  void Write(const nlohmann::ordered_json& line) {
    if (stream_) stream_->Append(line);
  }

  const std::string appId;
  int32_t networkType = 0;

 private:
  std::shared_ptr<JsonLinesLog> stream_;
  std::shared_ptr<bool> trackLog_;
  std::vector<std::pair<const void*, nlohmann::ordered_json>> pending_;
  double oldest_ = 0;
};

LumoAnalyticsStandin::LumoAnalyticsStandin(std::shared_ptr<JsonLinesLog> stream,
                                           std::string dataFolder)
    : stream_(std::move(stream)), dataFolder_(std::move(dataFolder)) {}

std::string LumoAnalyticsStandin::DataFile(const std::string& name) const {
  return dataFolder_.empty() ? "" : dataFolder_ + "/" + name;
}

java::JavaValue LumoAnalyticsStandin::InvokeStatic(const std::string& method,
                                                   const java::JavaArgs& args) {
  // The flag is shared by pointer, so batches that already exist follow the change too.
  if (method == "enableTrackLog") {
    *trackLog_ = !args.empty() && args.front().AsBool();
    return {};
  }
  if (method != "sharedInstance" || args.size() != 3) return {};
  const std::string appId = args[1].AsString();
  if (appId.empty()) return {};
  // A repeated call gets the existing collector: its server argument is ignored and no second init
  // line is written.
  if (auto it = collectors_.find(appId); it != collectors_.end()) return it->second;
  auto batch = std::make_shared<LumoBatch>(appId, stream_, trackLog_);
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["appid"] = appId;
  line["type"] = "init";
  line["server"] = args[2].AsString();
  // Written past the batch, so the init line comes before this project's events and no Drop can
  // remove it.
  batch->Write(line);
  auto collector = std::make_shared<LumoAnalyticsObject>(
      batch, InstallId::Kept(DataFile("lumo_distinct_id"), InstallId::Form::Uuid),
      DataFile("lumo_device_id"));
  collectors_.emplace(appId, collector);
  return java::JavaValue(collector);
}

LumoAnalyticsObject::LumoAnalyticsObject(std::shared_ptr<LumoBatch> batch, std::string distinctId,
                                         std::string deviceIdFile)
    : JavaObject(kLumoAnalyticsClass),
      batch_(std::move(batch)),
      distinctId_(std::move(distinctId)),
      deviceIdFile_(std::move(deviceIdFile)) {}

// Identity is copied into the line now, so a later login or identify does not alter lines still
// waiting. Null properties leave the key out, while an empty object is written as {}.
void LumoAnalyticsObject::Add(const std::string& type, const std::string& event, int64_t millis,
                              double zoneOffset, nlohmann::ordered_json properties) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = JsonLinesLog::Now();
  line["appid"] = batch_->appId;
  line["type"] = type;
  if (type == "track") line["event"] = event;
  line["time"] = TimeText(millis, zoneOffset);
  line["zone_offset"] = zoneOffset;
  line["distinct_id"] = distinctId_;
  if (!accountId_.empty()) line["account_id"] = accountId_;
  if (!properties.is_null()) line["properties"] = std::move(properties);
  batch_->Add(this, std::move(line));
}

// The date is read before the zone because the zone's offset depends on the instant. Date and zone
// arguments that are missing or of another class fall back to the current time and the device's
// own offset.
void LumoAnalyticsObject::Track(const java::JavaArgs& args) {
  if (args.empty()) return;
  const std::string name = args[0].AsString();
  int64_t millis = NowMillis();
  std::optional<double> offset;
  if (args.size() >= 3)
    if (auto date = std::dynamic_pointer_cast<JavaDate>(args[2].AsObject()))
      millis = date->Millis();
  if (args.size() >= 4)
    if (auto zone = std::dynamic_pointer_cast<JavaTimeZone>(args[3].AsObject()))
      offset = zone->OffsetHours(millis);
  // Works on a copy, so the event's own members do not leak into later events: super {a:1, b:2}
  // with own {b:3} gives {a:1, b:3}.
  nlohmann::ordered_json properties = superProperties_;
  if (args.size() >= 2)
    if (nlohmann::ordered_json own = JsonObject::Of(args[1]); own.is_object())
      properties.update(own);
  if (auto timer = timers_.find(name); timer != timers_.end()) {
    // Rounded to milliseconds: a timer started at 10 and read at 12.3456 gives 2.346. It is then
    // erased, so one timeEvent covers one track.
    properties["#duration"] = std::round((GameTime() - timer->second) * 1000) / 1000;
    timers_.erase(timer);
  }
  Add("track", name, millis, offset.value_or(DeviceOffsetHours(millis)), std::move(properties));
}

// The order of the branches matters: those above the Collecting() test run in every state, those
// below it only while neither opted out nor paused.
java::JavaValue LumoAnalyticsObject::Invoke(const std::string& method, const java::JavaArgs& args) {
  const std::string first = args.empty() ? "" : args.front().AsString();
  if (method == "getDistinctId") return java::JavaValue(distinctId_);
  if (method == "getDeviceId")
    return java::JavaValue(InstallId::Kept(deviceIdFile_, InstallId::Form::Uuid));
  if (method == "getSuperProperties")
    return java::JavaValue(std::make_shared<JsonObject>(superProperties_));
  // Shares the batch but gets a fresh distinct id that is not stored, and starts without account,
  // super properties or timers.
  if (method == "createLightInstance")
    return java::JavaValue(std::make_shared<LumoAnalyticsObject>(
        batch_, InstallId::Make(InstallId::Form::Uuid), deviceIdFile_));
  if (method == "identify") {
    // Changes this object only; the id file is not rewritten, so a collector made in a later run
    // starts from the stored id again.
    if (!first.empty()) distinctId_ = first;
  } else if (method == "login") {
    if (!first.empty()) accountId_ = first;
  } else if (method == "logout") {
    accountId_.clear();
  } else if (method == "flush") {
    batch_->Flush();
  } else if (method == "setSuperProperties") {
    if (nlohmann::ordered_json added = args.empty() ? nullptr : JsonObject::Of(args[0]);
        added.is_object())
      superProperties_.update(added);
  } else if (method == "unsetSuperProperty") {
    superProperties_.erase(first);
  } else if (method == "clearSuperProperties") {
    superProperties_ = nlohmann::ordered_json::object();
  } else if (method == "timeEvent") {
    if (!first.empty()) timers_[first] = GameTime();
  } else if (method == "setNetworkType") {
    if (!args.empty()) batch_->networkType = static_cast<int32_t>(args[0].AsLong());
  } else if (method == "enableTracking") {
    enabled_ = !args.empty() && args[0].AsBool();
  } else if (method == "optInTracking") {
    optedOut_ = false;
  } else if (method == "optOutTracking" || method == "optOutTrackingAndDeleteUser") {
    // What was not sent is dropped, and the identity and properties are forgotten.
    batch_->Drop(this);
    // Add comes after Drop so the deletion line survives, and before the fields below are reset so
    // it still carries the account and Collecting() can still hold. Flush sends lines of the
    // batch's other collectors too.
    if (method == "optOutTrackingAndDeleteUser" && Collecting()) {
      Add("user_del", "", NowMillis(), DeviceOffsetHours(NowMillis()), nullptr);
      batch_->Flush();
    }
    optedOut_ = true;
    accountId_.clear();
    superProperties_ = nlohmann::ordered_json::object();
    timers_.clear();
  } else if (!Collecting()) {
    return {};
  } else if (method == "track") {
    Track(args);
  } else if (method == "trackAppInstall") {
    Track({java::JavaValue("app_install")});
  } else if (method == "user_set" || method == "user_setOnce" || method == "user_add") {
    nlohmann::ordered_json properties =
        args.empty() ? nlohmann::ordered_json() : JsonObject::Of(args[0]);
    Add(method, "", NowMillis(), DeviceOffsetHours(NowMillis()),
        properties.is_object() ? properties : nlohmann::ordered_json::object());
  } else if (method == "user_unset") {
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    for (const java::JavaValue& name : args) properties[name.AsString()] = 0;
    Add("user_unset", "", NowMillis(), DeviceOffsetHours(NowMillis()), std::move(properties));
  } else if (method == "user_delete") {
    Add("user_del", "", NowMillis(), DeviceOffsetHours(NowMillis()), nullptr);
  }
  return {};
}

}  // namespace bridge::standin
