// The analytics client library against its collector's stand-in: the start of the instances,
// the Java call of every operation, the calls the rules refuse, the instance an app id picks,
// the queue of postponed calls, dynamic super properties, light instances and the automatic
// start and end events; and the setting that places the component in the main scene.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/JavaDateStandin.h"
#include "bridge/standin/JavaTimeZoneStandin.h"
#include "bridge/standin/JsonObjectStandin.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "game/analytics/lumo/LumoAnalyticsAPI.h"
#include "game/analytics/lumo/Lumo_Log.h"
#include "game/app/MainScene.h"
#include "support/World.h"

namespace {

using LumoAnalytics::DateTimeKind;
using LumoAnalytics::LumoAnalyticsAPI;
using LumoAnalytics::LumoDateTime;
using LumoAnalytics::NetworkType;
using LumoAnalytics::Properties;
using LumoAnalytics::Wrapper::LumoAnalyticsWrapper;
using Json = nlohmann::json;
using CallList = std::vector<std::string>;

// The id the default instance is expected to have. ClientWorld does not set it, so it must agree
// with the analyticsAppKey of the world's settings, the setting that
// WithoutAnyAppIdEveryCallIsANoOp blanks to be left without an id.
constexpr const char* kAppId = "rp4nlyt1cs0";
constexpr const char* kServer = "https://collector.example";
// 2026-01-01 03:04:05.678 UTC.
const auto kNow = std::chrono::system_clock::time_point(std::chrono::milliseconds(1767236645678));
// The same instant as kNow, as a number for building the expected Date texts. The two must be
// changed together.
constexpr int64_t kNowMillis = 1767236645678;

// An argument as the collector got it: a JSONObject as its text, a date as its milliseconds, a
// time zone as its id.
std::string Show(const bridge::java::JavaValue& v) {
  // For an argument that holds no object the casts below all give null, and it falls through to
  // the general description at the end. Numbers, texts and a plain null take that way.
  auto object = v.AsObject();
  if (auto json = std::dynamic_pointer_cast<bridge::standin::JsonObject>(object))
    return json->Value().dump();
  if (auto date = std::dynamic_pointer_cast<bridge::standin::JavaDate>(object))
    return "Date(" + std::to_string(date->Millis()) + ")";
  // An id other than UTC is shown by the same fixed words, so the expectation for a local date
  // does not have to name the zone of the machine running the test.
  if (auto zone = std::dynamic_pointer_cast<bridge::standin::JavaTimeZone>(object))
    return zone->Id() == "UTC" ? "UTC" : "default zone";
  return v.Describe();
}

// A world whose build settings give the client these settings; the component made by Start.
struct ClientWorld : testing_support::World {
  // The argument becomes the whole lumoAnalytics setting. With the empty object used by default,
  // the client starts one instance, for the app id of the settings, with automatic tracking on and
  // no postponing.
  explicit ClientWorld(Json lumo = Json::object())
      : World(testing_support::WorldOptions()
                  .PinClock(kNow)
                  .Setting("analyticsServerUrl", kServer)
                  .Setting("lumoAnalytics", std::move(lumo))) {}
  // The log switch is static and not part of a world, so a test that turned it on would otherwise
  // leave it on for the tests after it.
  ~ClientWorld() override { LumoAnalytics::Utils::Lumo_Log::EnableLog(false); }

  // Adding the component is what starts the client. Tests read the resulting calls right after
  // this returns, without stepping a frame.
  LumoAnalyticsAPI& Start() {
    return app.CreateObject("LumoAnalytics")->AddComponent<LumoAnalyticsAPI>();
  }
  // Every call the collector class and its objects got, as "method(argument, ...)".
  static CallList Collector() {
    // Static calls such as sharedInstance are kept here along with those on the objects. The text
    // does not tell which object got a call, so tests that care about the instance read the appid
    // from Lines() instead.
    CallList out;
    for (const auto& call : bridge::java::JavaEnv::Get().Calls()) {
      if (call.className != LumoAnalyticsWrapper::SDK_CLASS) continue;
      std::string text = call.method + "(";
      for (size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + Show(call.args[i]);
      out.push_back(text + ")");
    }
    return out;
  }
  // Reads and then clears, so the next look shows what was sent in between and nothing older.
  static CallList TakeCollector() {
    CallList out = Collector();
    bridge::java::JavaEnv::Get().ClearCalls();
    return out;
  }
  // The collector's lines in lumo_analytics.jsonl of one type.
  std::vector<Json> Lines(const std::string& type) const {
    // Reads the file afresh at each call. Lines of other types, and lines without a type, are
    // skipped, and a file that does not exist gives an empty list.
    std::vector<Json> out;
    std::ifstream in(app.PersistentDataPath() + "/lumo_analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      Json j = Json::parse(line);
      if (j.value("type", "") == type) out.push_back(j);
    }
    return out;
  }
};

TEST(LumoAnalyticsClient, StartsAnInstancePerTokenAndTracksTheAppsStartWhereAsked) {
  // Five tokens lead to three instances. The empty id at the front takes the app id of the
  // settings, and the second empty one adds nothing. The repeated second0001 is ignored too: its
  // first entry counts, which did not ask for automatic tracking, so the later autoTrack flag has
  // no effect.
  ClientWorld w({{"networkType", "WIFI"},
                 {"tokens",
                  {Json{{"appid", ""}}, Json{{"appid", "second0001"}},
                   Json{{"appid", "second0001"}, {"autoTrack", true}}, Json{{"appid", ""}},
                   Json{{"appid", "third00001"}, {"autoTrack", true}}}}});
  LumoAnalyticsAPI& client = w.Start();
  const std::string activity = "<com.harlow.rollpaint.GameActivity>";
  const std::string server = std::string("\"") + kServer + "\"";
  // The order is part of the check. The instances are created first, the network type is then set
  // by a single call, and the start events of the two tracked instances come last. In each pair
  // the timer for app_end starts before app_start is tracked.
  EXPECT_EQ(ClientWorld::TakeCollector(),
            (CallList{"enableTrackLog(true)",
                      "sharedInstance(" + activity + ", \"rp4nlyt1cs0\", " + server + ")",
                      "enableTrackLog(true)",
                      "sharedInstance(" + activity + ", \"second0001\", " + server + ")",
                      "enableTrackLog(true)",
                      "sharedInstance(" + activity + ", \"third00001\", " + server + ")",
                      "setNetworkType(1)", "timeEvent(\"app_end\")", "track(\"app_start\", null)",
                      "timeEvent(\"app_end\")", "track(\"app_start\", null)"}));
  // The client keeps its state in static members, which is why the test reads them from the class
  // and can tell from TA_instance which component is in charge.
  EXPECT_EQ(LumoAnalyticsAPI::TA_instance, &client);
  EXPECT_EQ(LumoAnalyticsAPI::default_appid, kAppId);
  // The default instance is tracked although its token does not ask for it, and second0001 is
  // missing because its flag stood on the ignored duplicate.
  EXPECT_EQ(LumoAnalyticsAPI::sAutoTrackIDs, (CallList{kAppId, "third00001"}));
  EXPECT_EQ(LumoAnalyticsAPI::sInstances.size(), 3u);
  EXPECT_TRUE(LumoAnalyticsAPI::running);
  EXPECT_TRUE(LumoAnalyticsAPI::initComplete);
  // The collector wrote each project's start.
  ASSERT_EQ(w.Lines("init").size(), 3u);
  EXPECT_EQ(w.Lines("init")[0]["server"], kServer);

  // A second component goes away without starting anything.
  engine::Object* second = w.app.CreateObject("LumoAnalytics2");
  // The returned reference is not kept, because the component and its object are gone after the
  // next step. The first client must still be in charge then, and the collector must have heard
  // nothing.
  second->AddComponent<LumoAnalyticsAPI>();
  w.app.Step(w.kDt);
  EXPECT_EQ(w.app.Find("LumoAnalytics2"), nullptr);
  EXPECT_EQ(LumoAnalyticsAPI::TA_instance, &client);
  EXPECT_EQ(ClientWorld::Collector(), CallList{});
}

TEST(LumoAnalyticsClient, WithoutAnyAppIdEveryCallIsANoOp) {
  ClientWorld w({{"tokens", {Json{{"appid", ""}}}}});
  // Has to come before Start(), which reads the key. An empty id in the token list normally falls
  // back to this setting, so blanking it leaves the client with no id whatsoever.
  w.app.OverrideSetting("analyticsAppKey", "");
  w.Start();
  EXPECT_FALSE(LumoAnalyticsAPI::tracking_enabled);
  LumoAnalyticsAPI::Track("level_win");
  LumoAnalyticsAPI::UserSet({{"coins", 5}});
  // The getters report that there is no instance with nullopt and not with an empty text, so
  // callers can tell the two apart.
  EXPECT_EQ(LumoAnalyticsAPI::GetDistinctId(), std::nullopt);
  EXPECT_EQ(LumoAnalyticsAPI::CreateLightInstance(), std::nullopt);
  EXPECT_EQ(ClientWorld::Collector(), CallList{});
}

TEST(LumoAnalyticsClient, EveryOperationMakesItsJavaCall) {
  ClientWorld w;
  w.Start();
  const std::string date = "Date(" + std::to_string(kNowMillis) + ")";
  struct Case {
    const char* what;
    std::function<void()> call;
    // A list and not one text, so that a case can also expect silence: a network type outside the
    // enum must lead to no Java call.
    CallList sent;
  };
  // The cases run in order on one client, so the state they change carries over. The opt-out cases
  // and EnableTracking(false) come before others whose calls must still reach Java, so the client
  // itself does not hold calls back after them.
  const Case cases[] = {
      {"Track", [] { LumoAnalyticsAPI::Track("level_win"); }, {"track(\"level_win\", null)"}},
      {"Track with properties",
       [] {
         // The properties become one JSONObject on the Java side. The case after this one passes
         // an empty set, which must be sent as null and not as an empty object.
         LumoAnalyticsAPI::Track("level_win", {{"level", 3}, {"vip", true}});
       },
       {R"(track("level_win", {"level":3,"vip":true}))"}},
      {"Track with empty properties",
       [] { LumoAnalyticsAPI::Track("level_win", Properties{}); },
       {"track(\"level_win\", null)"}},
      {"Track of a UTC date",
       [] {
         // A dated event adds two arguments, the date and a time zone. The kind decides the zone
         // alone: Utc gives UTC, Local the device's default zone and Unspecified a null, while the
         // milliseconds are the same in all three cases.
         LumoAnalyticsAPI::Track("level_win", {{"level", 3}}, {kNow, DateTimeKind::Utc});
       },
       {R"(track("level_win", {"level":3}, )" + date + ", UTC)"}},
      {"Track of a local date",
       [] {
         LumoAnalyticsAPI::Track("level_win", {}, {kNow, DateTimeKind::Local});
       },
       {"track(\"level_win\", null, " + date + ", default zone)"}},
      {"Track of a date of no kind",
       [] {
         LumoAnalyticsAPI::Track("level_win", {}, {kNow, DateTimeKind::Unspecified});
       },
       {"track(\"level_win\", null, " + date + ", null)"}},
      {"UserSet",
       [] {
         LumoAnalyticsAPI::UserSet({{"coins", 5}});
       },
       {R"(user_set({"coins":5}))"}},
      {"UserSetOnce",
       [] {
         LumoAnalyticsAPI::UserSetOnce({{"first_level", "1"}});
       },
       {R"(user_setOnce({"first_level":"1"}))"}},
      {"UserAdd of one",
       [] { LumoAnalyticsAPI::UserAdd("coins", 5); },
       {R"(user_add({"coins":5}))"}},
      {"UserAdd of several",
       [] {
         LumoAnalyticsAPI::UserAdd({{"coins", 5}, {"ltv", 0.5}});
       },
       {R"(user_add({"coins":5,"ltv":0.5}))"}},
      {"UserUnset of one", [] { LumoAnalyticsAPI::UserUnset("coins"); }, {"user_unset(\"coins\")"}},
      {"UserUnset of several",
       [] {
         // The vector type is spelled out because two bare texts in braces could also be read as
         // the pair of pointers that builds one std::string. On the Java side the names arrive as
         // separate arguments, not as a list.
         LumoAnalyticsAPI::UserUnset(std::vector<std::string>{"coins", "ltv"});
       },
       {"user_unset(\"coins\", \"ltv\")"}},
      {"UserDelete", [] { LumoAnalyticsAPI::UserDelete(); }, {"user_delete()"}},
      {"Identify", [] { LumoAnalyticsAPI::Identify("player-7"); }, {"identify(\"player-7\")"}},
      {"GetDistinctId",
       [] { EXPECT_FALSE(LumoAnalyticsAPI::GetDistinctId()->empty()); },
       {"getDistinctId()"}},
      {"Login", [] { LumoAnalyticsAPI::Login("10086"); }, {"login(\"10086\")"}},
      {"Logout", [] { LumoAnalyticsAPI::Logout(); }, {"logout()"}},
      {"Flush", [] { LumoAnalyticsAPI::Flush(); }, {"flush()"}},
      {"SetSuperProperties",
       [] {
         LumoAnalyticsAPI::SetSuperProperties({{"channel", "official"}});
       },
       {R"(setSuperProperties({"channel":"official"}))"}},
      {"UnsetSuperProperty",
       [] { LumoAnalyticsAPI::UnsetSuperProperty("channel"); },
       {"unsetSuperProperty(\"channel\")"}},
      {"GetSuperProperties",
       [] { EXPECT_TRUE(LumoAnalyticsAPI::GetSuperProperties()); },
       {"getSuperProperties()"}},
      {"ClearSuperProperties",
       [] { LumoAnalyticsAPI::ClearSuperProperties(); },
       {"clearSuperProperties()"}},
      {"TimeEvent", [] { LumoAnalyticsAPI::TimeEvent("level_win"); }, {"timeEvent(\"level_win\")"}},
      {"SetNetworkType DEFAULT",
       [] { LumoAnalyticsAPI::SetNetworkType(NetworkType::DEFAULT); },
       {"setNetworkType(0)"}},
      {"SetNetworkType WIFI",
       [] { LumoAnalyticsAPI::SetNetworkType(NetworkType::WIFI); },
       {"setNetworkType(1)"}},
      {"SetNetworkType ALL",
       [] { LumoAnalyticsAPI::SetNetworkType(NetworkType::ALL); },
       {"setNetworkType(2)"}},
      {"SetNetworkType of no type",
       [] { LumoAnalyticsAPI::SetNetworkType(static_cast<NetworkType>(7)); },
       {}},
      {"GetDeviceId",
       [] { EXPECT_EQ(LumoAnalyticsAPI::GetDeviceId()->size(), 36u); },
       {"getDeviceId()"}},
      {"TrackAppInstall", [] { LumoAnalyticsAPI::TrackAppInstall(); }, {"trackAppInstall()"}},
      {"OptOutTracking", [] { LumoAnalyticsAPI::OptOutTracking(); }, {"optOutTracking()"}},
      {"OptOutTrackingAndDeleteUser",
       [] { LumoAnalyticsAPI::OptOutTrackingAndDeleteUser(); },
       {"optOutTrackingAndDeleteUser()"}},
      {"OptInTracking", [] { LumoAnalyticsAPI::OptInTracking(); }, {"optInTracking()"}},
      {"EnableTracking",
       [] { LumoAnalyticsAPI::EnableTracking(false); },
       {"enableTracking(false)"}},
      {"CreateLightInstance",
       [] { EXPECT_TRUE(LumoAnalyticsAPI::CreateLightInstance()); },
       {"createLightInstance()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops what the start or the case before recorded, so the comparison below covers this one
    // operation and would also reveal an extra call.
    bridge::java::JavaEnv::Get().ClearCalls();
    c.call();
    EXPECT_EQ(ClientWorld::Collector(), c.sent);
  }
}

TEST(LumoAnalyticsClient, CallsTheRulesRefuseSendNothingAndSayWhy) {
  ClientWorld w;
  w.Start();
  // The refusals are looked for in the log, so the library's log is turned on for this test.
  // ClientWorld's destructor turns it off again.
  LumoAnalytics::Utils::Lumo_Log::EnableLog(true);
  // The start of the message for a badly formed name, with the name itself following. It is the
  // same for events and for properties.
  const std::string invalid = "TA.PropertiesChecker - the string is invalid for TA: ";
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string warning;
  };
  const Case cases[] = {
      {"an event name with a dot", [] { LumoAnalyticsAPI::Track("ltv0.1_adjust"); },
       invalid + "ltv0.1_adjust"},
      {"a property name with a blank",
       [] {
         // The event name is fine here, so this shows that the names of the properties are checked
         // as well, and that one bad name stops the event.
         LumoAnalyticsAPI::Track("level_win", {{"the level", 3}});
       },
       invalid + "the level"},
      {"a dated event with a char",
       [] {
         // A char is its own type and does not pass as a number or a text. The message lists the
         // types that are taken, so the case matches its beginning only. It also covers the
         // overload that takes a date.
         LumoAnalyticsAPI::Track("level_win", {{"grade", 'A'}}, {kNow, DateTimeKind::Utc});
       },
       "TA.PropertiesChecker - property values must be one of"},
      {"a super property too long",
       [] {
         LumoAnalyticsAPI::SetSuperProperties({{"note", std::string(2049, 'x')}});
       },
       "TA.PropertiesChecker - the string is too long: "},
      {"a user property beyond the range",
       [] {
         // The type is right but the size is not: 1e13 is refused as a number out of range, and
         // the user property is not sent.
         LumoAnalyticsAPI::UserSet({{"coins", 1e13}});
       },
       "TA.PropertiesChecker - number value is invalid: "},
      {"a set-once property named by a digit",
       [] {
         LumoAnalyticsAPI::UserSetOnce({{"1st", 1}});
       },
       invalid + "1st"},
      {"an added text", [] { LumoAnalyticsAPI::UserAdd("coins", "5"); },
       "TA.API - userAdd allowed only numeric values. value invalid for: coins"},
      {"an added bool among numbers",
       [] {
         // The first entry would be accepted alone. Refusing the second must refuse the call as a
         // whole, so no user_add with just the coins goes out.
         LumoAnalyticsAPI::UserAdd({{"coins", 5}, {"vip", true}});
       },
       "TA.API - userAdd allowed only numeric values. value invalid for: vip"},
      {"an unset list with one bad name",
       [] {
         // As with the added numbers, one bad name in the list keeps the good one from being sent
         // too.
         LumoAnalyticsAPI::UserUnset(std::vector<std::string>{"coins", "bad name"});
       },
       invalid + "bad name"},
      {"an unnamed super property", [] { LumoAnalyticsAPI::UnsetSuperProperty(""); },
       "TA.PropertiesChecker - the string is null"},
      {"a timed event with a blank", [] { LumoAnalyticsAPI::TimeEvent("level win"); },
       invalid + "level win"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge::java::JavaEnv::Get().ClearCalls();
    // A fresh capture for each case, so that a warning left by an earlier one, several of which
    // begin alike, cannot satisfy the check.
    w.log.emplace();
    c.call();
    EXPECT_EQ(ClientWorld::Collector(), CallList{});
    EXPECT_TRUE(w.log->Contains(c.warning)) << w.log->Text();
    w.log.reset();
  }
}

TEST(LumoAnalyticsClient, AnAppIdPicksItsInstanceAndAnUnknownOneTheDefault) {
  ClientWorld w({{"tokens", {Json{{"appid", ""}}, Json{{"appid", "second0001"}}}}});
  w.Start();
  // The last argument is the app id, not a property. "nobody" belongs to no instance, and its
  // event must not get lost but go to the default one.
  LumoAnalyticsAPI::Track("to_second", "second0001");
  LumoAnalyticsAPI::Track("to_nobody", "nobody");
  LumoAnalyticsAPI::Track("to_default");
  // Both instances are flushed before the file is read. second0001 goes first, which is why its
  // event heads the expected list.
  LumoAnalyticsAPI::Flush("second0001");
  LumoAnalyticsAPI::Flush();
  std::vector<std::pair<std::string, std::string>> got;
  // The app_start events tracked by the start itself share the file, so they are passed over here.
  for (const Json& line : w.Lines("track"))
    if (line["event"] != LumoAnalyticsAPI::kAppStartEvent)
      got.emplace_back(line["event"], line["appid"]);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"to_second", "second0001"}, {"to_nobody", kAppId}, {"to_default", kAppId}}));
}

TEST(LumoAnalyticsClient, PostponedCallsWaitForStartTrackAndAreSentInOrder) {
  ClientWorld w({{"postponeTrack", true}});
  w.Start();
  EXPECT_FALSE(LumoAnalyticsAPI::initComplete);
  // Postponing holds back the app_start event but not the set-up: the instance, its network type
  // and the timer for app_end are sent at once, so the timer runs from the real start.
  EXPECT_EQ(ClientWorld::TakeCollector(),
            (CallList{"enableTrackLog(true)",
                      "sharedInstance(<com.harlow.rollpaint.GameActivity>, \"rp4nlyt1cs0\", \"" +
                          std::string(kServer) + "\")",
                      "setNetworkType(0)", "timeEvent(\"app_end\")"}));
  LumoAnalyticsAPI::Track("a");
  LumoAnalyticsAPI::UserUnset("b");
  // Immediate operations do not wait.
  LumoAnalyticsAPI::Login("10086");
  EXPECT_EQ(ClientWorld::TakeCollector(), CallList{"login(\"10086\")"});

  // Moving the clock on separates the time of the calls from the time of sending. Had the queued
  // events been dated when sent, they would be 30 seconds later than expected below.
  w.now += std::chrono::seconds(30);
  LumoAnalyticsAPI::StartTrack();
  // Each queued event keeps the date of its call.
  const std::string then = "Date(" + std::to_string(kNowMillis) + ")";
  // The app_start event heads the queue because Start() put it there before the test's own calls.
  // Removing a user property has no date to keep, so it goes out in its plain form, in its place
  // in the order.
  EXPECT_EQ(ClientWorld::TakeCollector(),
            (CallList{"track(\"app_start\", null, " + then + ", default zone)",
                      "track(\"a\", null, " + then + ", default zone)", "user_unset(\"b\")"}));
  EXPECT_TRUE(LumoAnalyticsAPI::initComplete);
  // The queue is empty and the client is already running, so a second StartTrack must not send the
  // app_start event or the queued calls again.
  LumoAnalyticsAPI::StartTrack();
  EXPECT_EQ(ClientWorld::Collector(), CallList{});
  // From now on calls go straight out.
  LumoAnalyticsAPI::Track("c");
  // With the queue behind it, a call uses the plain form again, without date and zone.
  EXPECT_EQ(ClientWorld::Collector(), CallList{"track(\"c\", null)"});
}

TEST(LumoAnalyticsClient, CallsMadeBeforeTheStartGoOutWhenItStarts) {
  ClientWorld w;
  // There is no component yet, so nothing could be sent. The calls are kept, and the event's date
  // is fixed now, as with postponed ones.
  LumoAnalyticsAPI::Track("early", {{"n", 1}});
  LumoAnalyticsAPI::UserAdd("coins", 2);
  EXPECT_EQ(ClientWorld::Collector(), CallList{});
  w.Start();
  const CallList sent = ClientWorld::Collector();
  const std::string then = "Date(" + std::to_string(kNowMillis) + ")";
  // After the start and the network type, before the app's own start event.
  ASSERT_EQ(sent.size(), 7u);
  // Skips the first three calls, which enable the log, create the instance and set the network
  // type. Of the seven, four remain: the two early calls and then the client's own timer and start
  // event.
  EXPECT_EQ(CallList(sent.begin() + 3, sent.end()),
            (CallList{R"(track("early", {"n":1}, )" + then + ", default zone)",
                      R"(user_add({"coins":2}))", "timeEvent(\"app_end\")",
                      "track(\"app_start\", null)"}));
}

// A dynamic super property source answering what it was given.
struct FixedProperties : LumoAnalytics::IDynamicSuperProperties {
  // Stands in for the game's own source of properties. The client asks it when an event is
  // tracked, and it answers with the same set each time.
  explicit FixedProperties(Properties p) : properties(std::move(p)) {}
  Properties GetDynamicSuperProperties() override { return properties; }
  Properties properties;
};

TEST(LumoAnalyticsClient, DynamicSuperPropertiesGoUnderTheCallsOwn) {
  ClientWorld w;
  w.Start();
  LumoAnalyticsAPI::SetDynamicSuperProperties(
      std::make_shared<FixedProperties>(Properties{{"level", 3}, {"mode", "daily"}}));
  bridge::java::JavaEnv::Get().ClearCalls();
  // Both sides name the level. The value given in the call, 5, replaces the source's 3, while the
  // mode comes from the source and the swipes from the call.
  LumoAnalyticsAPI::Track("level_win", {{"level", 5}, {"swipes", 4}});
  LumoAnalyticsAPI::Track("level_win");
  // Events with a date are completed from the source in the same way as those without, even when
  // the call passes no properties of its own.
  LumoAnalyticsAPI::Track("level_win", {}, {kNow, DateTimeKind::Utc});
  const std::string date = "Date(" + std::to_string(kNowMillis) + ")";
  EXPECT_EQ(ClientWorld::TakeCollector(),
            (CallList{R"(track("level_win", {"level":5,"mode":"daily","swipes":4}))",
                      R"(track("level_win", {"level":3,"mode":"daily"}))",
                      R"(track("level_win", {"level":3,"mode":"daily"}, )" + date + ", UTC)"}));

  // A source whose properties break the rules is not taken; the one before stays.
  LumoAnalytics::Utils::Lumo_Log::EnableLog(true);
  w.log.emplace();
  // A name beginning with an underscore breaks the rules. The source is asked and checked when it
  // is set, so the refusal shows here and not at a later event.
  LumoAnalyticsAPI::SetDynamicSuperProperties(
      std::make_shared<FixedProperties>(Properties{{"_hidden", 1}}));
  EXPECT_TRUE(w.log->Contains(
      "TA.Wrapper(rp4nlyt1cs0) - Cannot set dynamic super properties due to invalid properties."));
  LumoAnalyticsAPI::Track("level_win");
  EXPECT_EQ(ClientWorld::TakeCollector(),
            CallList{R"(track("level_win", {"level":3,"mode":"daily"}))"});
  // Passing null removes the source. The next event has no properties from either side and is sent
  // with null again.
  LumoAnalyticsAPI::SetDynamicSuperProperties(nullptr);
  LumoAnalyticsAPI::Track("level_win");
  EXPECT_EQ(ClientWorld::TakeCollector(), CallList{"track(\"level_win\", null)"});
}

TEST(LumoAnalyticsClient, LightInstancesShareTheirParentsCollectorUnderIdsOfTheirOwn) {
  ClientWorld w;
  w.Start();
  // The client makes up the id and returns it. The caller has to keep it, since it is how the
  // later calls address the light instance.
  const std::optional<std::string> id = LumoAnalyticsAPI::CreateLightInstance();
  ASSERT_TRUE(id);
  ASSERT_FALSE(id->empty());
  EXPECT_EQ(id->find_first_not_of("0123456789"), std::string::npos);
  // Parsed as a long long so that an id too large for 32 bits fails the comparison instead of
  // throwing on the way.
  EXPECT_LE(std::stoll(*id), INT32_MAX);
  auto light = LumoAnalyticsAPI::getInstance(*id);
  ASSERT_TRUE(light);
  EXPECT_EQ(light->GetAppId(), *id);
  EXPECT_FALSE(light->token.autoTrack);
  // The light instance wraps a Java object of its own. Sharing the parent's object would make the
  // login below change the parent's account as well.
  EXPECT_NE(light->instance, LumoAnalyticsAPI::getInstance(kAppId)->instance);
  // Its own identity, its parent's project and batch.
  LumoAnalyticsAPI::Login("light-account", *id);
  // The light instance starts with a distinct id that differs from its parent's, without an
  // Identify call.
  EXPECT_NE(LumoAnalyticsAPI::GetDistinctId(*id), LumoAnalyticsAPI::GetDistinctId());
  LumoAnalyticsAPI::Track("from_light", *id);
  LumoAnalyticsAPI::Track("from_parent");
  // Flushing the parent alone must bring out both events, the light instance's included, because
  // they wait in one batch.
  LumoAnalyticsAPI::Flush();
  std::vector<Json> lines;
  for (const Json& line : w.Lines("track"))
    if (line["event"] != LumoAnalyticsAPI::kAppStartEvent) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // The file shows the parent's app id for the light instance's event. The made-up id is a handle
  // inside the client and does not reach the collector's data as a project.
  EXPECT_EQ(lines[0]["appid"], kAppId);
  EXPECT_EQ(lines[0]["distinct_id"], *LumoAnalyticsAPI::GetDistinctId(*id));
  EXPECT_EQ(lines[0]["account_id"], "light-account");
  EXPECT_EQ(lines[1]["distinct_id"], *LumoAnalyticsAPI::GetDistinctId());
  // The login went to the light instance, so the parent's event must carry no account.
  EXPECT_FALSE(lines[1].contains("account_id"));
}

TEST(LumoAnalyticsClient, SuperPropertiesComeBackFromTheCollector) {
  ClientWorld w;
  w.Start();
  LumoAnalyticsAPI::SetSuperProperties({{"channel", "official"}, {"vip", true}, {"level", 3}});
  // The level goes in as an int and is expected back as a 64-bit integer, since the values return
  // through the Java JSON object and are read from there.
  EXPECT_EQ(LumoAnalyticsAPI::GetSuperProperties(),
            (Properties{{"channel", "official"}, {"vip", true}, {"level", int64_t{3}}}));
  LumoAnalyticsAPI::UnsetSuperProperty("vip");
  EXPECT_EQ(LumoAnalyticsAPI::GetSuperProperties(),
            (Properties{{"channel", "official"}, {"level", int64_t{3}}}));
  LumoAnalyticsAPI::ClearSuperProperties();
  // The result must be present and empty. A nullopt, which the client gives when it has no
  // instance, would not compare equal to an empty set.
  EXPECT_EQ(LumoAnalyticsAPI::GetSuperProperties(), Properties{});
}

TEST(LumoAnalyticsClient, AutomaticTrackingReportsTheAppsStartAndTimedEnd) {
  ClientWorld w;
  LumoAnalyticsAPI& client = w.Start();
  w.app.StepSeconds(3);
  // The focus change is delivered by hand, as the platform would do when the app goes to the
  // background. Losing focus ends the timer and tracks app_end, and gaining it starts the timer
  // anew and tracks app_start.
  client.OnApplicationFocus(false);
  client.OnApplicationFocus(false);  // no change, nothing
  EXPECT_FALSE(LumoAnalyticsAPI::running);
  w.app.StepSeconds(1);
  client.OnApplicationFocus(true);
  EXPECT_TRUE(LumoAnalyticsAPI::running);
  w.app.StepSeconds(2);
  client.OnApplicationFocus(false);
  LumoAnalyticsAPI::Flush();
  std::vector<std::pair<std::string, Json>> got;
  // An event without a duration gives null here, which is what the two app_start entries are
  // compared with.
  for (const Json& line : w.Lines("track"))
    got.emplace_back(line["event"], line["properties"].value("#duration", Json()));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::pair<std::string, Json>{"app_start", nullptr}));
  EXPECT_EQ(got[1].first, "app_end");
  // The time comes from stepping frames, so it can miss the round number slightly, and the check
  // allows 0.05 seconds.
  EXPECT_NEAR(got[1].second.get<double>(), 3, 0.05);
  EXPECT_EQ(got[2], (std::pair<std::string, Json>{"app_start", nullptr}));
  // 2 and not 3 or 6: the second spent in the background and the first three seconds are left out,
  // because the timer began again when the focus came back.
  EXPECT_NEAR(got[3].second.get<double>(), 2, 0.05);
}

TEST(LumoAnalyticsClient, TheMainSceneHasTheComponentOnlyWhenTheSettingsPlaceIt) {
  // A new world for each value, so the second pass does not build on the scene of the first. The
  // case without the component also shows that no client from an earlier test is still registered.
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed);
    testing_support::World w;
    if (placed) {
      // The present settings are copied and one flag is added, because the override replaces the
      // whole value and would otherwise drop the other client settings.
      Json lumo = w.app.Settings()["lumoAnalytics"];
      lumo["inMainScene"] = true;
      w.app.OverrideSetting("lumoAnalytics", lumo);
    }
    // Called after the override, since building the scene is the moment the flag decides whether
    // the object is made.
    BuildMainScene(w.app);
    // Both traces are checked: the client registered in the static member and the named object in
    // the scene. They must appear together or not at all.
    EXPECT_EQ(LumoAnalyticsAPI::TA_instance != nullptr, placed);
    EXPECT_EQ(w.app.Find("LumoAnalytics") != nullptr, placed);
  }
}

}  // namespace
