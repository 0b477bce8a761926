// The second analytics bridge: the Java call of every operation, nothing without the Java
// object, and the three points where the game uses it: the start at activation, the device's
// Adjust id at Adjust's start, and the attribution the Adjust handler passes on.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "game/ads/CVemora.h"
#include "game/analytics/BwAnalytics.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace {

using Brightwell::BwAnalytics;
using Json = nlohmann::json;
using CallList = std::vector<std::string>;

// Every call the ThinkingManager object got, as "method(argument, ...)".
CallList Thinking() {
  CallList out;
  for (const auto& call : bridge::java::JavaEnv::Get().Calls()) {
    // Static calls are left out, which drops the "instance" request for the object itself. A
    // test's expected list therefore reads the same whether or not the object had already been
    // obtained.
    if (call.className != BwAnalytics::kJavaClass || call.isStatic) continue;
    std::string text = call.method + "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
      const auto& raw = call.args[i].Raw();
      // Texts as JSON strings, so the JSON text an argument holds reads unambiguously.
      text += (i ? ", " : "") + (std::holds_alternative<std::string>(raw)
                                     ? Json(std::get<std::string>(raw)).dump()
                                     : call.args[i].Describe());
    }
    out.push_back(text + ")");
  }
  return out;
}

// One operation and the text Thinking() must give for it. The label is printed when a check fails,
// and WithoutTheJavaObjectNothingIsCalled also compares it to find the one case it has to leave
// out, so renaming "GetDeviceId" means changing both places.
struct Case {
  const char* what;
  std::function<void()> call;
  std::string sent;
};

const std::vector<Case>& Operations() {
  // The expected texts carry one more level of quoting than the arguments. SetUserProperty gets
  // {"a":1}, and Thinking() dumps that text as a JSON string, so it reads "{\"a\":1}" here.
  static const std::vector<Case> cases = {
      {"InitBwAnalytics",
       [] {
         // Three texts go in and four arguments come out, because the bridge puts the Android
         // context in front by itself.
         BwAnalytics::InitBwAnalytics("Sunvale", "0123456789abcdef0123456789abcdef",
                                      "https://sdk.example");
       },
       R"(initThinkingData(<android.content.Context>, "Sunvale", "0123456789abcdef0123456789abcdef", "https://sdk.example"))"},
      {"SetUserProperty",
       [] { BwAnalytics::SetUserProperty(R"({"attribution_id":"ab12"})", false); },
       R"(setUserProperty("{\"attribution_id\":\"ab12\"}", false))"},
      {"SetUserProperty once", [] { BwAnalytics::SetUserProperty(R"({"a":1})", true); },
       R"(setUserProperty("{\"a\":1}", true))"},
      {"UpdateTrackerNetwork",
       [] { BwAnalytics::UpdateTrackerNetwork("Douyin", "spring", "feed", "v1"); },
       R"(updateTrackerNetwork("Douyin", "spring", "feed", "v1"))"},
      {"GetDeviceId", [] { EXPECT_EQ(BwAnalytics::GetDeviceId().size(), 36u); }, "getDistinctId()"},
      {"LogLaunchWithType",
       [] {
         // A list crosses to Java as one text holding a JSON array, so {"a", "b"} becomes
         // ["a","b"]. The page view and click cases below show the other side: a list that is left
         // out or empty crosses as an empty text, not as "[]".
         BwAnalytics::LogLaunchWithType("cold", "icon", {"a", "b"});
       },
       R"(logLaunchEventWithType("cold", "icon", "[\"a\",\"b\"]"))"},
      {"LogPageViewBeginEventWithPage", [] { BwAnalytics::LogPageViewBeginEventWithPage("home"); },
       R"(logPageViewBeginEventWithPage("home", ""))"},
      {"LogPageViewEndEventWithPage",
       [] { BwAnalytics::LogPageViewEndEventWithPage("home", {"x"}); },
       R"(logPageViewEndEventWithPage("home", "[\"x\"]"))"},
      {"LogClickEventWithPage with an empty list",
       [] { BwAnalytics::LogClickEventWithPage("home", "bar", "tap", {}); },
       R"(logClickEventWithPage("home", "bar", "tap", ""))"},
      {"LogShowEventWithPage",
       [] { BwAnalytics::LogShowEventWithPage("home", "bar", "show", {"1"}); },
       R"(logShowEventWithPage("home", "bar", "show", "[\"1\"]"))"},
      {"LogTaskEventWithPageNew",
       [] { BwAnalytics::LogTaskEventWithPageNew("task", "list", "claim", true, {"t1"}); },
       R"(logTaskEventWithPage("task", "list", "claim", true, "[\"t1\"]"))"},
      {"LogTaskEventWithPage",
       [] { BwAnalytics::LogTaskEventWithPage("task", "ad", "watch", false, "[1]"); },
       R"(logTaskEventWithPageAds("task", "ad", "watch", false, "[1]"))"},
      {"AddUserProperty", [] { BwAnalytics::AddUserProperty(R"({"coins":5})"); },
       R"(addUserProperty("{\"coins\":5}"))"},
      {"UpdateUserProperty", [] { BwAnalytics::UpdateUserProperty(); }, "updateUserProperty()"},
      {"ResetSession", [] { BwAnalytics::ResetSession(); }, "resetSession()"},
      {"IncreaseRewardShowCount", [] { BwAnalytics::IncreaseRewardShowCount(); },
       "IncreaseRewardShowCount()"},
      {"IncreaseInterstitialShowCount", [] { BwAnalytics::IncreaseInterstitialShowCount(); },
       "increaseInterstitialShowCount()"},
      {"IncreaseNativeShowCount", [] { BwAnalytics::IncreaseNativeShowCount(); },
       "IncreaseNativeShowCount()"},
      {"IncreaseBannerShowCount", [] { BwAnalytics::IncreaseBannerShowCount(); },
       "IncreaseBannerShowCount()"},
      {"IncreaseSplashShowCount", [] { BwAnalytics::IncreaseSplashShowCount(); },
       "IncreaseSplashShowCount()"},
  };
  return cases;
}

// The table is run twice. The first pass is there to count how often the object is requested over
// many operations, and the second looks at the operations one by one.
TEST(BwAnalytics, EveryOperationMakesItsJavaCall) {
  testing_support::World w;
  for (const Case& c : Operations()) c.call();
  // The Java object was asked for once, then kept.
  size_t asked = 0;
  // The request is a static call named "instance" on the class, so Thinking() cannot show it and
  // the raw record is counted instead.
  for (const auto& call : bridge::java::JavaEnv::Get().Calls())
    asked +=
        call.className == BwAnalytics::kJavaClass && call.isStatic && call.method == "instance";
  EXPECT_EQ(asked, 1u);
  for (const Case& c : Operations()) {
    SCOPED_TRACE(c.what);
    // Clearing before the call makes the comparison strict: the list must hold exactly this case's
    // one call, so an extra or repeated Java call fails as well as a missing one.
    bridge::java::JavaEnv::Get().ClearCalls();
    c.call();
    EXPECT_EQ(Thinking(), CallList{c.sent});
  }
}

TEST(BwAnalytics, WithoutTheJavaObjectNothingIsCalled) {
  testing_support::World w;
  // A device whose library has no ThinkingManager.
  bridge::java::JavaEnv::Get().RegisterClass(BwAnalytics::kJavaClass, nullptr);
  for (const Case& c : Operations()) {
    // This case checks for an id of 36 characters inside its own call, which cannot hold when
    // there is no object to ask. Its result here, an empty text, is checked after the loop.
    if (std::string(c.what) == "GetDeviceId") continue;
    c.call();
  }
  EXPECT_EQ(BwAnalytics::GetDeviceId(), "");
  EXPECT_EQ(Thinking(), CallList{});
}

// The ad controller with the records the attribution steps write, on a data folder that can
// outlive one run.
struct AttributionWorld : testing_support::World {
  explicit AttributionWorld(const std::string& dir)
      : World(testing_support::WorldOptions()
                  .DataDir(dir)
                  .ScriptedServer()
                  .Services(testing_support::kServerServices)
                  .Main()
                  .Popups()
                  .Ads()
                  .Setting("channelName", "douyin")
                  .Setting("bwAnalyticsServerUrl", "https://sdk.example")) {
    // One frame is run and the records are then emptied, so what happens while the world is being
    // set up is kept apart from what a test triggers itself.
    app.Step(kDt);
    ClearRecords();
  }
};

TEST(BwAnalytics, ActivationStartsItAndAdjustHandsItTheAttribution) {
  // The folder is declared outside the inner block, so it outlives the first world. That world is
  // destroyed at the end of its block, before the second one opens the same data as the next run
  // of the game.
  testing_support::TempDir dir;
  {
    AttributionWorld w(dir.Path());
    w.vemora->InitThird();
    // The server address is the one given to the world above, while the key is read back from the
    // settings, so the check does not depend on which key they hold.
    EXPECT_EQ(Thinking(), (CallList{"initThinkingData(<android.content.Context>, \"Sunvale\", \"" +
                                    w.app.SettingString("bwAnalyticsAppKey") +
                                    "\", \"https://sdk.example\")"}));
    bridge::java::JavaEnv::Get().ClearCalls();

    // A new install: Adjust has no id at its start; its attribution comes a while later.
    w.vemora->initAdjust("test");
    EXPECT_EQ(Thinking(), CallList{});
    // Two calls are awaited, the user property and the tracker. The ASSERT stops the test if they
    // do not come in time, since the lines below read the id from a call that would then be
    // absent.
    ASSERT_TRUE(w.StepUntil([] { return Thinking().size() == 2; }));
    // The id is taken from the setAdjustNetwork call and not written down here, so the test proves
    // that the same id reaches both Java receivers.
    const std::string adid = w.JavaCalls("setAdjustNetwork").at(0).args.at(0).AsString();
    // Found in two steps: the channel "douyin" gives a tracker's key under adjust.channelTrackers,
    // and that key picks the tracker's entry under adjustStandin.trackers.
    const Json tracker =
        w.app
            .Settings()["adjustStandin"]["trackers"]
                       [w.app.Settings()["adjust"]["channelTrackers"]["douyin"].get<std::string>()];
    // Network, ad group, campaign, creative: the handler's order.
    EXPECT_EQ(
        Thinking(),
        (CallList{
            "setUserProperty(" + Json(Json{{"attribution_id", adid}}.dump()).dump() + ", false)",
            "updateTrackerNetwork(" + tracker["network"].dump() + ", " + tracker["adgroup"].dump() +
                ", " + tracker["campaign"].dump() + ", " + tracker["creative"].dump() + ")"}));
  }
  // The next run: Adjust knows the device at its start, which hands the id over at once.
  AttributionWorld w(dir.Path());
  w.vemora->initAdjust("test");
  // Read without stepping a frame, so the call must have been made within initAdjust itself. In
  // the first run the same spot gave an empty list.
  const CallList atStart = Thinking();
  ASSERT_EQ(atStart.size(), 1u);
  // Searching backwards from position 0 can match at the very start only, so this is a "begins
  // with" check. The id that follows is left open.
  EXPECT_EQ(atStart[0].rfind("setUserProperty(\"{\\\"attribution_id\\\":\\\"", 0), 0u);
}

}  // namespace
