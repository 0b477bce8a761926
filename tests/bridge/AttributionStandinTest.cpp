// The attribution SDKs behind the bridge: what the Adjust and ReYun stand-ins write to
// attribution.jsonl, the attribution an Adjust start is answered with and what an install keeps
// of it, and the ReYun id that comes a while after ReYun's start.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AdjustStandin.h"
#include "bridge/standin/AnalyticsStandin.h"
#include "engine/App.h"
#include "support/TempDir.h"

namespace bridge_test {
namespace {

using bridge::java::JavaArgs;
using bridge::java::JavaClass;
using bridge::java::JavaObjectPtr;
using bridge::java::JavaValue;
using Json = nlohmann::json;

// The scene object the attribution goes to: keeps every attribution it was sent.
class AttributionReceiver : public engine::Component {
 public:
  // The name registered here is the one StartAdjust passes as its last argument; without it the
  // answer would find no handler on the object.
  void Awake() override {
    RegisterMessage("Attribution", [this](const std::string& t) { got.push_back(Json::parse(t)); });
  }
  // In order of arrival, so the size counts the answers and got[0] is the first one.
  std::vector<Json> got;
};

// One run of the app on a data folder that outlives it, with the Java side's stand-ins.
struct Launch {
  // Given settings replace the defaults as a whole rather than adding to them: a test that passes
  // only "adjust" runs without the trackers and delays listed here. The defaults answer Adjust
  // after 2 seconds and ReYun after 3, and know the single tracker trk0001.
  explicit Launch(const std::string& dir,
                  std::vector<std::pair<std::string, Json>> settings =
                      {{"adjustStandin",
                        {{"attributionDelay", 2},
                         {"organic", {{"trackerToken", "orgtkn1"}, {"network", "Organic"}}},
                         {"trackers",
                          {{"trk0001",
                            {{"trackerName", "Douyin::spring::feed::v1"},
                             {"network", "Douyin"},
                             {"campaign", "spring"},
                             {"adgroup", "feed"},
                             {"creative", "v1"}}}}}}},
                       {"reyunStandin", {{"idDelay", 3}}}})
      : app(engine::AppOptions{.persistentDir = dir}) {
    // The settings go in before the analytics instance is fetched and before a test can start
    // either SDK, so the first call already runs under them.
    for (auto& [key, value] : settings) app.OverrideSetting(key, value);
    // The object carries the name StartAdjust hands over as the receiver, which is how the answer
    // finds this component.
    rx = &app.CreateObject("AdjustObject")->AddComponent<AttributionReceiver>();
    analytics = JavaClass(bridge::standin::kAnalyticsClass).CallStatic("instance").AsObject();
  }
  // Starts Adjust with this default tracker, the attribution going to the receiver.
  void StartAdjust(const std::string& defaultTracker) {
    // The argument order matters: the four numbers after the 1 are the ones the stream must show
    // as "<secret>", and the last two strings name the object and the message the attribution is
    // delivered to.
    JavaClass(bridge::standin::kAdjustClass)
        .CallStatic("start", {"apptoken0001", "production", "suppress", int64_t{1}, int64_t{111},
                              int64_t{222}, int64_t{333}, int64_t{444}, defaultTracker,
                              "AdjustObject", "Attribution"});
  }
  std::string Adid() {
    return JavaClass(bridge::standin::kAdjustClass).CallStatic("getAdid").AsString();
  }
  // Declared before analytics, so the Java object is released while the app still exists. The rx
  // pointer refers to a component of this app and is good only as long as the app is.
  engine::App app;
  AttributionReceiver* rx = nullptr;
  JavaObjectPtr analytics;
};

// Parses into ordered_json because it keeps the members as they stand in the file, which the check
// of the member order relies on. A file that cannot be opened gives an empty list, and a line that
// is not JSON throws.
std::vector<nlohmann::ordered_json> Lines(const std::string& path) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

TEST(AttributionStandin, EveryCallIsALineOfTheStreamWithoutTheAppSecret) {
  testing_support::TempDir dir;
  {
    // One event token gets a name, so the two logAdjustEvent calls below cover a token the
    // settings name and one they do not.
    Launch run(dir.Path(), {{"adjust", {{"eventTokens", {{"level_adjust", "lvl001"}}}}}});
    run.analytics->Call("logAdjustEvent", {"lvl001"});
    run.analytics->Call("logAdjustEvent", {"zzz999"});
    run.StartAdjust("");
    run.analytics->Call("initReyun", {JavaValue(), "appkey", "official"});
    run.analytics->Call("setTrackingEvent", {"event_5"});
    run.analytics->Call("setAdjustNetwork", {"adid"});
    // The analytics library's own calls stay out of the attribution stream.
    run.analytics->Call("logThinkingDataEvent", {"level", "null"});
  }
  // Read only after the block has destroyed the run, so the app no longer has the file in use.
  // Seven calls were made and six lines are expected, since the logThinkingDataEvent call must
  // leave none.
  const auto lines = Lines(dir.File("attribution.jsonl"));
  ASSERT_EQ(lines.size(), 6u);
  for (const auto& line : lines) {
    std::vector<std::string> members;
    for (const auto& [key, value] : line.items()) members.push_back(key);
    // Only the first four members have a fixed place; a line with an event name has a further one,
    // which is cut off here. A line with fewer would be padded with empty strings and fail the
    // comparison.
    members.resize(4);
    EXPECT_EQ(members, (std::vector<std::string>{"t", "sdk", "call", "args"}));
  }
  const Json expected[] = {
      {{"sdk", "adjust"}, {"call", "logAdjustEvent"}, {"args", {"lvl001"}}},
      {{"sdk", "adjust"}, {"call", "logAdjustEvent"}, {"args", {"zzz999"}}},
      {{"sdk", "adjust"},
       {"call", "start"},
       {"args",
        {"apptoken0001", "production", "suppress", 1, "<secret>", "<secret>", "<secret>",
         "<secret>", "", "AdjustObject", "Attribution"}}},
      {{"sdk", "reyun"}, {"call", "initReyun"}, {"args", {nullptr, "appkey", "official"}}},
      {{"sdk", "reyun"}, {"call", "setTrackingEvent"}, {"args", {"event_5"}}},
      {{"sdk", "adjust"}, {"call", "setAdjustNetwork"}, {"args", {"adid"}}},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    // Going through plain Json drops the member order, so the comparison is by content alone. The
    // time differs from run to run and the event name is checked separately, hence both are
    // erased.
    Json line = Json::parse(lines[i].dump());
    line.erase("t");
    line.erase("event");
    EXPECT_EQ(line, expected[i]) << i;
  }
  // An event token the settings name is written with that name.
  EXPECT_EQ(lines[0].value("event", ""), "level_adjust");
  EXPECT_FALSE(lines[1].contains("event"));
}

TEST(AttributionStandin, AStartIsAnsweredWithTheInstallsAttributionWhichTheInstallKeeps) {
  struct Case {
    const char* name;
    const char* defaultTracker;
    Json attribution;  // without the adid
  };
  // The settings give the organic attribution just a token and a network; the other members must
  // still be sent, as empty strings.
  const Json organic = {{"trackerToken", "orgtkn1"},
                        {"trackerName", ""},
                        {"network", "Organic"},
                        {"campaign", ""},
                        {"adgroup", ""},
                        {"creative", ""},
                        {"clickLabel", ""}};
  const Json douyin = {{"trackerToken", "trk0001"}, {"trackerName", "Douyin::spring::feed::v1"},
                       {"network", "Douyin"},       {"campaign", "spring"},
                       {"adgroup", "feed"},         {"creative", "v1"},
                       {"clickLabel", ""}};
  const Case cases[] = {
      {"a channel's tracker", "trk0001", douyin},
      {"no default tracker", "", organic},
      {"a tracker the service does not know", "nosuch1", organic},
  };
  // Each case gets a folder of its own, because an attribution kept from the case before would
  // decide the answer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    std::string adid;
    {
      Launch run(dir.Path());
      // A fresh folder has no device id until Adjust has been started.
      EXPECT_EQ(run.Adid(), "");
      run.StartAdjust(c.defaultTracker);
      // The delay is 2 seconds: nothing may have come at 1.9, and the answer must be there at 2.1.
      run.app.StepSeconds(1.9f);
      EXPECT_TRUE(run.rx->got.empty());
      run.app.StepSeconds(0.2f);
      ASSERT_EQ(run.rx->got.size(), 1u);
      adid = run.Adid();
      EXPECT_EQ(adid.size(), 32u);
      Json expected = c.attribution;
      expected["adid"] = adid;
      EXPECT_EQ(run.rx->got[0], expected);
      // One start a run.
      run.StartAdjust(c.defaultTracker);
      // Longer than the 2 second delay, so an answer to the second start would have shown up by
      // now.
      run.app.StepSeconds(3);
      EXPECT_EQ(run.rx->got.size(), 1u);
    }
    // The next run knows the device at once and reports the same attribution, whatever
    // tracker it starts with.
    Launch again(dir.Path());
    // For the two organic cases this tracker differs from the first run's, so a fresh lookup would
    // give trk0001 where orgtkn1 is expected.
    again.StartAdjust("trk0001");
    // Asked before any time is stepped: the id has to come from what the folder kept, not from the
    // delayed answer.
    EXPECT_EQ(again.Adid(), adid);
    again.app.StepSeconds(2.1f);
    ASSERT_EQ(again.rx->got.size(), 1u);
    EXPECT_EQ(again.rx->got[0]["trackerToken"], c.attribution["trackerToken"]);
    EXPECT_EQ(again.rx->got[0]["adid"], adid);
  }
}

TEST(AttributionStandin, TheReyunIdComesAWhileAfterTheStartAndStaysTheInstalls) {
  testing_support::TempDir dir;
  std::string id;
  {
    Launch run(dir.Path());
    auto ask = [&] { return run.analytics->Call("getRenYunId").AsString(); };
    EXPECT_EQ(ask(), "");  // not started
    // Five seconds exceed the 3 second delay, which shows that the delay counts from initReyun and
    // not from the launch of the app.
    run.app.StepSeconds(5);
    EXPECT_EQ(ask(), "");
    run.analytics->Call("initReyun", {JavaValue(), "appkey", "official"});
    // Now 2.9 of the 3 seconds have passed since the start; the next 0.2 cross the limit.
    run.app.StepSeconds(2.9f);
    EXPECT_EQ(ask(), "");
    run.app.StepSeconds(0.2f);
    id = ask();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // With no delay the id can be asked for right after the start, without stepping the app, and
  // must equal the one the first run was given.
  Launch again(dir.Path(), {{"reyunStandin", {{"idDelay", 0}}}});
  again.analytics->Call("initReyun", {JavaValue(), "appkey", "official"});
  EXPECT_EQ(again.analytics->Call("getRenYunId").AsString(), id);
}

}  // namespace
}  // namespace bridge_test
