// The stand-ins of the analytics clients: the collector behind the game's analytics client
// library (what it batches and writes to lumo_analytics.jsonl, and what it keeps per instance),
// and the maker's second client writing to analytics.jsonl through the first client's writer.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AnalyticsStandin.h"
#include "bridge/standin/InstallId.h"
#include "bridge/standin/JavaDateStandin.h"
#include "bridge/standin/JavaTimeZoneStandin.h"
#include "bridge/standin/JsonObjectStandin.h"
#include "bridge/standin/LumoAnalyticsStandin.h"
#include "bridge/standin/ThinkingManagerStandin.h"
#include "engine/App.h"
#include "support/TempDir.h"

namespace bridge_test {
namespace {

using bridge::java::JavaArgs;
using bridge::java::JavaClass;
using bridge::java::JavaObjectPtr;
using bridge::java::JavaValue;
using Json = nlohmann::ordered_json;

// Reads the file afresh on each call, so tests can compare it before and after a step. A missing
// file gives an empty list, and a line that is not complete JSON throws. The ordered JSON type
// keeps members as written, which is why tests can compare dumped text.
std::vector<Json> Lines(const std::string& path) {
  std::vector<Json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

// Passes the value across the bridge as a JSONObject built from its JSON text, the form in which
// the client library takes properties.
JavaValue Object(const Json& j) {
  return JavaValue(JavaClass(bridge::standin::kJsonObjectClass).New({j.dump()}));
}

// One run of the app with the collector of one project.
struct Collector {
  // The app is declared before sdk, so it is running by the time the body asks for the collector,
  // and the reference to the collector is released before the app goes.
  explicit Collector(const std::string& dir) : app(engine::AppOptions{.persistentDir = dir}) {
    sdk = JavaClass(bridge::standin::kLumoAnalyticsClass)
              .CallStatic("sharedInstance", {JavaValue(), "app0000001", "https://c.example"})
              .AsObject();
  }
  engine::App app;
  JavaObjectPtr sdk;
};

// Member names in the order they were written, for checking both which members a line has and
// their sequence.
std::vector<std::string> Members(const Json& line) {
  std::vector<std::string> out;
  for (const auto& [key, value] : line.items()) out.push_back(key);
  return out;
}

TEST(LumoCollectorStandin, EventsAreBatchedAndWrittenOneLineEach) {
  testing_support::TempDir dir;
  const std::string file = dir.File("lumo_analytics.jsonl");
  Collector run(dir.Path());
  // The start is written at once; the same app id answers the same collector.
  ASSERT_EQ(Lines(file).size(), 1u);
  EXPECT_EQ(Members(Lines(file)[0]), (std::vector<std::string>{"t", "appid", "type", "server"}));
  // A different server argument makes no difference: the instance is found by its app id.
  EXPECT_EQ(JavaClass(bridge::standin::kLumoAnalyticsClass)
                .CallStatic("sharedInstance", {JavaValue(), "app0000001", "x"})
                .AsObject(),
            run.sdk);

  // The level given here is meant to be overridden by the first event and to show up unchanged in
  // the second.
  run.sdk->Call("setSuperProperties", {Object({{"channel", "official"}, {"level", 1}})});
  run.sdk->Call("login", {"10086"});
  run.sdk->Call("timeEvent", {"level_win"});
  // The timer runs on app time, so stepping 2.5 seconds gives exactly the 2.5 expected in
  // #duration below.
  run.app.StepSeconds(2.5f);
  run.sdk->Call("track", {"level_win", Object({{"level", 4}})});
  // 2026-01-01 03:04:05.678 UTC, filed under UTC.
  run.sdk->Call("track",
                {"dated", JavaValue(),
                 JavaValue(JavaClass(bridge::standin::kDateClass).New({int64_t{1767236645678}})),
                 JavaClass(bridge::standin::kTimeZoneClass).CallStatic("getTimeZone", {"UTC"})});
  run.sdk->Call("user_unset", {"coins", "ltv"});
  // Logging out before user_delete is what leaves the account id off the last line.
  run.sdk->Call("logout");
  run.sdk->Call("user_delete");
  // Four lines are waiting by now, two events, user_unset and user_del, and the file holds only
  // the start.
  EXPECT_EQ(Lines(file).size(), 1u);  // still in the batch
  run.sdk->Call("flush");
  const auto lines = Lines(file);
  // The start plus the four batched lines. Setting super properties, login, logout and starting a
  // timer write no line of their own.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(Members(lines[1]),
            (std::vector<std::string>{"t", "appid", "type", "event", "time", "zone_offset",
                                      "distinct_id", "account_id", "properties"}));
  EXPECT_EQ(lines[1]["appid"], "app0000001");
  EXPECT_EQ(lines[1]["event"], "level_win");
  EXPECT_EQ(lines[1]["account_id"], "10086");
  // The super properties with the event's own over them, and the time since the timer started.
  EXPECT_EQ(lines[1]["properties"].dump(), R"({"channel":"official","level":4,"#duration":2.5})");
  EXPECT_EQ(lines[2]["time"], "2026-01-01 03:04:05.678");
  EXPECT_EQ(lines[2]["zone_offset"], 0.0);
  // The event brought no properties, so it has just the super ones: level is 1 again, as the
  // earlier override was for that event only, and there is no #duration because no timer was
  // started for this name.
  EXPECT_EQ(lines[2]["properties"].dump(), R"({"channel":"official","level":1})");
  EXPECT_EQ(lines[3]["type"], "user_unset");
  // The names to unset become members with the value 0.
  EXPECT_EQ(lines[3]["properties"].dump(), R"({"coins":0,"ltv":0})");
  EXPECT_EQ(lines[4]["type"], "user_del");
  EXPECT_FALSE(lines[4].contains("account_id"));
  EXPECT_FALSE(lines[4].contains("properties"));
  EXPECT_TRUE(bridge::standin::InstallId::IsId(lines[1]["distinct_id"].get<std::string>(),
                                               bridge::standin::InstallId::Form::Uuid));
}

TEST(LumoCollectorStandin, ABatchGoesOutAtTwentyLinesAfterFifteenSecondsAndAtTheEnd) {
  testing_support::TempDir dir;
  const std::string file = dir.File("lumo_analytics.jsonl");
  {
    Collector run(dir.Path());
    // Nineteen events stay one short of a full batch, so the file still holds just the start line.
    for (int i = 0; i < 19; ++i) run.sdk->Call("track", {"e" + std::to_string(i), JavaValue()});
    EXPECT_EQ(Lines(file).size(), 1u);
    run.sdk->Call("track", {"e19", JavaValue()});
    // The twentieth event sends the batch within the call itself: 1 + 20 lines.
    EXPECT_EQ(Lines(file).size(), 21u);
    run.sdk->Call("user_set", {Object({{"coins", 5}})});
    // Passing time alone writes nothing; the age of the batch is looked at only when a call comes
    // in.
    run.app.StepSeconds(15);
    EXPECT_EQ(Lines(file).size(), 21u);
    // The next call finds the batch old enough: it goes, the new line starts the next one.
    run.sdk->Call("track", {"late", JavaValue()});
    // Only the user_set line has gone out, 21 + 1. The late event is waiting in a new batch.
    EXPECT_EQ(Lines(file).size(), 22u);
  }
  // What was left goes out when the collector goes with the run.
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines.back()["event"], "late");
}

TEST(LumoCollectorStandin, OptOutDropsWhatWasNotSentAndPausingSkipsCalls) {
  testing_support::TempDir dir;
  const std::string file = dir.File("lumo_analytics.jsonl");
  Collector run(dir.Path());
  run.sdk->Call("setSuperProperties", {Object({{"channel", "official"}})});
  run.sdk->Call("track", {"dropped", JavaValue()});
  // Opting out empties the batch, so the event just tracked is lost, and the next one is not
  // recorded at all.
  run.sdk->Call("optOutTracking");
  run.sdk->Call("track", {"ignored", JavaValue()});
  run.sdk->Call("optInTracking");
  run.sdk->Call("track", {"after", JavaValue()});
  // Pausing is milder than opting out: calls made meanwhile are skipped, but the event already in
  // the batch stays and is written by the flush below.
  run.sdk->Call("enableTracking", {false});
  run.sdk->Call("track", {"paused", JavaValue()});
  run.sdk->Call("enableTracking", {true});
  run.sdk->Call("flush");
  // Still in the batch when the user is deleted, so it is dropped while the deletion itself is
  // written.
  run.sdk->Call("track", {"dropped_too", JavaValue()});
  run.sdk->Call("optOutTrackingAndDeleteUser");
  std::vector<std::string> got;
  // Lines without an event name, such as the start and user_del, are listed by their type instead.
  for (const Json& line : Lines(file))
    got.push_back(line.value("event", line["type"].get<std::string>()));
  // Deleting the user is sent at once, then nothing until the opt-in.
  EXPECT_EQ(got, (std::vector<std::string>{"init", "after", "user_del"}));
  // The opt-out forgot the super properties.
  EXPECT_EQ(Lines(file)[1]["properties"].dump(), "{}");
  run.sdk->Call("optInTracking");
  run.sdk->Call("track", {"back", JavaValue()});
  run.sdk->Call("flush");
  const auto lines = Lines(file);
  // Three lines from before plus this event, which shows that opting in again is enough to resume.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3]["event"], "back");
}

TEST(LumoCollectorStandin, LightInstancesShareTheBatchWithIdentitiesOfTheirOwn) {
  testing_support::TempDir dir;
  const std::string file = dir.File("lumo_analytics.jsonl");
  Collector run(dir.Path());
  // The light instance has its own distinct id and super properties but no batch of its own.
  JavaObjectPtr light = run.sdk->Call("createLightInstance").AsObject();
  ASSERT_TRUE(light);
  light->Call("setSuperProperties", {Object({{"light", true}})});
  light->Call("identify", {"light-user"});
  light->Call("track", {"from_light", JavaValue()});
  run.sdk->Call("track", {"from_parent", JavaValue()});
  EXPECT_EQ(light->Call("getDistinctId").AsString(), "light-user");
  // Identifying the light instance must leave the parent's id alone.
  EXPECT_NE(run.sdk->Call("getDistinctId").AsString(), "light-user");
  // The super properties come back as a JSONObject.
  auto supers = light->Call("getSuperProperties").AsObject();
  ASSERT_TRUE(supers);
  EXPECT_EQ(supers->Call("toString").AsString(), R"({"light":true})");
  // Both events go out through the light instance, although the second was tracked on the parent.
  light->Call("flush");  // the parent's batch
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["appid"], "app0000001");
  // The batch keeps the order of the calls across instances, so the light event precedes the
  // parent's.
  EXPECT_EQ(lines[1]["distinct_id"], "light-user");
  EXPECT_EQ(lines[1]["properties"].dump(), R"({"light":true})");
  // The light instance's super properties did not leak into the parent's event.
  EXPECT_EQ(lines[2]["properties"].dump(), "{}");
}

TEST(LumoCollectorStandin, TheInstallKeepsItsIdsAcrossRuns) {
  testing_support::TempDir dir;
  std::string distinct, device;
  {
    // The block ends the first run, so the second can only know the ids from what was kept in the
    // directory.
    Collector run(dir.Path());
    distinct = run.sdk->Call("getDistinctId").AsString();
    device = run.sdk->Call("getDeviceId").AsString();
  }
  Collector again(dir.Path());
  EXPECT_EQ(again.sdk->Call("getDistinctId").AsString(), distinct);
  EXPECT_EQ(again.sdk->Call("getDeviceId").AsString(), device);
  // The two ids are separate values, not one id under two names.
  EXPECT_NE(distinct, device);
  for (const std::string& id : {distinct, device}) {
    EXPECT_TRUE(bridge::standin::InstallId::IsId(id, bridge::standin::InstallId::Form::Uuid)) << id;
    // In the 8-4-4-4-12 layout the third group starts at index 14 (8 + 1 + 4 + 1), and its first
    // digit is the version.
    EXPECT_EQ(id[14], '4');  // a version 4 UUID
  }
  EXPECT_FALSE(bridge::standin::InstallId::IsId(distinct, bridge::standin::InstallId::Form::Hex));
  // A JSONObject is made only of a JSON object's text.
  EXPECT_FALSE(JavaClass(bridge::standin::kJsonObjectClass).New({"[1]"}));
  // Text that cannot be parsed gives a null object, the same answer as for an array, rather than
  // an exception.
  EXPECT_FALSE(JavaClass(bridge::standin::kJsonObjectClass).New({"{bad"}));
}

TEST(ThinkingManagerStandin, ItsCallsShareTheAnalyticsStreamWithTheFirstClient) {
  testing_support::TempDir dir;
  {
    // The app is confined to this block so that it has ended before the file is read.
    engine::App app(engine::AppOptions{.persistentDir = dir.Path()});
    auto first = JavaClass(bridge::standin::kAnalyticsClass).CallStatic("instance").AsObject();
    auto second =
        JavaClass(bridge::standin::kThinkingManagerClass).CallStatic("instance").AsObject();
    ASSERT_TRUE(first && second);
    // Calls to the two clients alternate on purpose: the file must show them in exactly this
    // order, which a separate writer for each client would not ensure.
    first->Call("logThinkingDataEvent", {"level", R"({"level":1})"});
    second->Call("initThinkingData", {JavaValue(), "Sunvale", "appkey", "https://sdk.example"});
    // The second client logs its arguments as they were passed, so this JSON stays an escaped
    // string in the line, while the first client's JSON becomes real properties.
    second->Call("setUserProperty", {R"({"attribution_id":"ab"})", false});
    first->Call("setThinkingDataUserProperty", {R"({"use_packet":1})"});
    second->Call("IncreaseRewardShowCount");
    // One install, one distinct id; asking is not written.
    EXPECT_EQ(second->Call("getDistinctId").AsString(),
              first->Call("getThinkingDataDistinctId").AsString());
  }
  std::vector<std::string> got;
  for (const Json& line : Lines(dir.File("analytics.jsonl"))) {
    Json shown = line;
    // The time member differs from run to run, so it is removed before comparing the rest as text.
    shown.erase("t");
    got.push_back(shown.dump());
  }
  // Five calls, five lines. A null Java argument is written as null, and a call without arguments
  // as an empty list.
  EXPECT_EQ(
      got,
      (std::vector<std::string>{
          R"({"kind":"track","name":"level","properties":{"level":1}})",
          R"({"sdk":"bw","call":"initThinkingData","args":[null,"Sunvale","appkey","https://sdk.example"]})",
          R"({"sdk":"bw","call":"setUserProperty","args":["{\"attribution_id\":\"ab\"}",false]})",
          R"({"kind":"user_set","properties":{"use_packet":1}})",
          R"({"sdk":"bw","call":"IncreaseRewardShowCount","args":[]})"}));
}

}  // namespace
}  // namespace bridge_test
