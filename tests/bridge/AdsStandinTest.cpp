#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/AdsStandin.h"
#include "engine/App.h"
#include "support/Codec.h"
#include "support/EnvelopeServer.h"
#include "support/TempDir.h"

namespace bridge_test {
namespace {

using bridge::java::JavaArgs;
using bridge::java::JavaValue;
using bridge::standin::AdsStandin;
using Format = AdsStandin::Format;
// Simulated seconds per step: 60 steps make one second of app time, whatever the real clock says.
constexpr float kDt = 1.f / 60;
// 3600 steps, one minute of app time at kDt.
constexpr int kFrames = 60 * 60;

// The scene object the library answers: notes every message in order ("Callback:<text>",
// "ImpressionCallback:<json>", "RewardSecretKeyCallback:<id>").
class AdsReceiver : public engine::Component {
 public:
  void Awake() override {
    for (const char* entry : {"Callback", "ImpressionCallback", "RewardSecretKeyCallback"}) {
      const std::string name = entry;
      // The handler runs long after this loop has ended, so it keeps its own copy of the name.
      // Putting the name in front lets three kinds of message share one list and still be told
      // apart.
      RegisterMessage(name, [this, name](const std::string& t) { got.push_back(name + ":" + t); });
    }
  }
  // Matches the whole entry, so it suits messages with a fixed text. For payloads that vary, such
  // as the impression JSON, use WithPrefix.
  bool Has(const std::string& entry) const {
    return std::find(got.begin(), got.end(), entry) != got.end();
  }
  // Returns the payloads with the prefix cut off, in order of arrival, or an empty list when none
  // came.
  std::vector<std::string> WithPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can only match at the very start, so a prefix that turns
    // up later inside a payload does not count.
    for (const auto& g : got)
      if (g.rfind(prefix, 0) == 0) out.push_back(g.substr(prefix.size()));
    return out;
  }
  // Arrival order matters here: tests compare positions and the first entry. It grows until a test
  // clears it, so counts are cumulative.
  std::vector<std::string> got;
};

// An empty string is refused explicitly, because the search for a foreign character would find
// nothing in it and pass it.
bool LowerHex(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// One app with one receiver per test. rx is a plain pointer to a component made through app, so it
// is good only while that app lives; SetUp refreshes both together.
class AdNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
    rx = &app->CreateObject("AdsManager")->AddComponent<AdsReceiver>();
    // Fields not set here keep the Script defaults. Tests rely on these numbers: start-up takes
    // half a second, a load one second, a video three and an interstitial two.
    AdsStandin::Script script;
    script.initDelaySeconds = 0.5f;
    script.loadDelaySeconds = 1;
    script.rewardSeconds = 3;
    script.interstitialSeconds = 2;
    Net().SetScript(script);
  }
  // Ends the app explicitly, which also lets a test call TearDown and SetUp by hand to start over
  // with a fresh one.
  void TearDown() override { app.reset(); }

  AdsStandin& Net() {
    AdsStandin* s = AdsStandin::Current();
    EXPECT_NE(s, nullptr);
    return *s;
  }
  bridge::java::JavaObjectPtr Sdk() {
    return bridge::java::JavaClass(bridge::standin::kAdsClass).CallStatic("instance").AsObject();
  }
  JavaValue Activity() {
    return bridge::java::JavaClass(bridge::standin::kPlayerClass).GetStatic("currentActivity");
  }
  JavaValue Call(const std::string& method, JavaArgs args = {}) {
    return Sdk()->Call(method, std::move(args));
  }
  // Steps frames until the entry came, at most kFrames and a few seconds of real time (the
  // ad network answers over loopback HTTP).
  bool WaitFor(const std::string& entry) {
    // An entry already in the log returns true without a single step, so a test waiting for a
    // repeated message must clear the log first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frames = 0; !rx->Has(entry); ++frames) {
      // Both limits must have passed before giving up. Simulated frames can run much faster than
      // real ones, so 3600 of them may be over before a loopback reply arrives; the ten real
      // seconds leave it time.
      if (frames > kFrames && std::chrono::steady_clock::now() > deadline) return false;
      app->Step(kDt);
    }
    return true;
  }
  void StartNetwork() {
    Call("initAds", {Activity()});
    ASSERT_TRUE(WaitFor("Callback:INIT_SUCCEED"));
    ASSERT_TRUE(WaitFor("Callback:REWARD_LOADED"));
    ASSERT_TRUE(WaitFor("Callback:INTERSTITIAL_LOADED"));
    // Dropping the start-up messages means that a test sees only what its own calls cause, and
    // that a later wait for REWARD_LOADED means the next video, not this one.
    rx->got.clear();
  }

  // Declared before app and so destroyed after it: the directory outlives the app that keeps its
  // files there.
  testing_support::TempDir dir;
  std::unique_ptr<engine::App> app;
  AdsReceiver* rx = nullptr;
};

TEST_F(AdNetwork, StartUpIsAnsweredAfterItsDelayAndInventoryLoadsOverTime) {
  EXPECT_FALSE(Call("hasRewardVideo", {Activity()}).AsBool());
  Call("initAds", {Activity()});
  // 0.3 seconds is short of the scripted 0.5, so nothing may have been said yet.
  app->StepSeconds(0.3f, kDt);
  EXPECT_TRUE(rx->got.empty());
  ASSERT_TRUE(WaitFor("Callback:INIT_SUCCEED"));
  // One more frame gives the load requests that follow a successful start time to be reported.
  app->Step(kDt);
  EXPECT_TRUE(rx->Has("Callback:REWARD_REQUESTING"));
  EXPECT_TRUE(rx->Has("Callback:INTERSTITIAL_REQUESTING"));
  // Requested is not loaded: the scripted load takes a second, so nothing may be offered yet.
  EXPECT_FALSE(Call("hasRewardVideo", {Activity()}).AsBool());
  EXPECT_FALSE(Call("hasInterstitial", {Activity()}).AsBool());
  ASSERT_TRUE(WaitFor("Callback:REWARD_LOADED"));
  // The formats load with the same delay, so once the reward has come the others are expected
  // without further waiting.
  EXPECT_TRUE(rx->Has("Callback:INTERSTITIAL_LOADED"));
  EXPECT_TRUE(rx->Has("Callback:INTERSPAGE_LOADED"));
  EXPECT_TRUE(Call("hasRewardVideo", {Activity()}).AsBool());
  EXPECT_TRUE(Call("hasInterstitial", {Activity()}).AsBool());
  EXPECT_TRUE(Call("hasIntersPage", {Activity()}).AsBool());
  // A native ad is fetched only when asked for.
  EXPECT_FALSE(Call("hasNative").AsBool());
  Call("loadNativeAd", {Activity(), 0.9, 0.3});
  ASSERT_TRUE(WaitFor("Callback:NATIVE_LOADED"));
  EXPECT_TRUE(Call("hasNative").AsBool());
}

TEST_F(AdNetwork, AFailedStartUpLoadsNothing) {
  Net().GetScript().initSucceeds = false;
  Call("initAds", {Activity()});
  ASSERT_TRUE(WaitFor("Callback:INIT_FAIL"));
  // Three seconds is well past the one-second load delay. Comparing the whole log also rules out a
  // REQUESTING message, not just a loaded ad.
  app->StepSeconds(3, kDt);
  EXPECT_EQ(rx->got, std::vector<std::string>{"Callback:INIT_FAIL"});
  EXPECT_FALSE(Call("hasRewardVideo", {Activity()}).AsBool());
}

TEST_F(AdNetwork, AnUnfilledFormatFailsUntilItFillsAgain) {
  // The fill flags are indexed by the numeric value of Format.
  Net().GetScript().fill[static_cast<size_t>(Format::Reward)] = false;
  Call("initAds", {Activity()});
  ASSERT_TRUE(WaitFor("Callback:REWARD_FAILED"));
  EXPECT_FALSE(rx->Has("Callback:REWARD_LOADED"));
  EXPECT_FALSE(Call("hasRewardVideo", {Activity()}).AsBool());
  // Showing without a loaded video must answer with an error and count no impression, so that no
  // eCPM is reported for an ad nobody saw.
  Call("showRewardVideo", {Activity(), "PassLevel"});
  ASSERT_TRUE(WaitFor("Callback:REWARD_PLAY_ERROR"));
  EXPECT_TRUE(rx->WithPrefix("ImpressionCallback:").empty());
  Net().SetFill(Format::Reward, true);
  ASSERT_TRUE(WaitFor("Callback:REWARD_LOADED"));
  EXPECT_TRUE(Call("hasRewardVideo", {Activity()}).AsBool());
}

TEST_F(AdNetwork, AnUnfilledInterstitialReportsItsFailedLoad) {
  Net().GetScript().fill[static_cast<size_t>(Format::Interstitial)] = false;
  Call("initAds", {Activity()});
  ASSERT_TRUE(WaitFor("Callback:INTERSTITIAL_FAILED"));
  EXPECT_FALSE(Call("hasInterstitial", {Activity()}).AsBool());
}

TEST_F(AdNetwork, ImpressionsCarryTheirFormatSceneUnitAndADrawnEcpm) {
  AdsStandin::Script& s = Net().GetScript();
  // A band is minimum, maximum and weight. With a single band every draw lies between 10 and 20,
  // and with a single network the name is fixed too; only the unit can be either of two.
  s.ecpmTable = {{10, 20, 1}};
  s.instanceIds = {"unit_a", "unit_b"};
  s.networks = {"netx"};
  StartNetwork();
  Call("showInterstitial", {Activity(), "level_end"});
  ASSERT_TRUE(WaitFor("Callback:INTERSTITIAL_CLOSE"));
  Call("showBanner", {Activity(), false});
  // A banner has no length to wait out, so one frame is enough for its impression to arrive.
  app->Step(kDt);
  const auto sent = rx->WithPrefix("ImpressionCallback:");
  ASSERT_EQ(sent.size(), 2u);
  // In the order shown. showBanner takes no scene, so its impression carries an empty one rather
  // than leaving the member out.
  const std::vector<std::pair<std::string, std::string>> want = {{"inter", "level_end"},
                                                                 {"banner", ""}};
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sent[i]);
    const auto doc = nlohmann::json::parse(sent[i]);
    ASSERT_EQ(doc.size(), 5u);
    EXPECT_EQ(doc["adtype"], want[i].first);
    EXPECT_EQ(doc["scenes"], want[i].second);
    EXPECT_EQ(doc["networkName"], "netx");
    EXPECT_TRUE(doc["instanceID"] == "unit_a" || doc["instanceID"] == "unit_b");
    // The eCPM travels as a string, so it is converted before the range check; the ends of the
    // band count as inside.
    const double ecpm = std::stod(doc["ecpm"].get<std::string>());
    EXPECT_GE(ecpm, 10);
    EXPECT_LE(ecpm, 20);
  }
  // Open comes before the impression and close after the ad's length.
  EXPECT_EQ(rx->got.front(), "Callback:INTERSTITIAL_OPEN");
  EXPECT_TRUE(rx->Has("Callback:BANNER_IMPRESSION"));
  EXPECT_EQ(Net().Impressions(Format::Interstitial), 1);
}

TEST_F(AdNetwork, DrawnEcpmsFollowTheTableAsPlainDecimals) {
  // The weights give the low band a quarter of the draws, about 100 of 400, and the high band
  // about 300.
  Net().GetScript().ecpmTable = {{1, 2, 1}, {100, 101, 3}};
  int low = 0, high = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string e = Net().DrawEcpm();
    ASSERT_FALSE(e.empty());
    ASSERT_EQ(e.find_first_not_of("0123456789."), std::string::npos) << e;
    const auto dot = e.find('.');
    // At most two digits after the point: for "1.25" the size is 4 and the dot is at 1, leaving 4
    // - 1 - 1 = 2. Whole numbers without a point are accepted.
    if (dot != std::string::npos) EXPECT_LE(e.size() - dot - 1, 2u) << e;
    const double v = std::stod(e);
    if (v >= 1 && v <= 2)
      ++low;
    else if (v >= 100 && v <= 101)
      ++high;
    else
      ADD_FAILURE() << "outside every band: " << e;
  }
  // Weights 1 : 3.
  EXPECT_GT(high, 2 * low);
  // Together with the check above, anything from 41 to 133 low draws passes, around the expected
  // 100.
  EXPECT_GT(low, 40);
  Net().GetScript().ecpmTable.clear();
  // With no band to draw from the result is an empty string, not "0".
  EXPECT_EQ(Net().DrawEcpm(), "");
}

TEST_F(AdNetwork, ClicksAreCountedOnlyOnAdsShown) {
  Net().GetScript().clickEveryAd = true;
  StartNetwork();
  Net().Click(Format::Reward);  // nothing on screen
  EXPECT_EQ(Net().Clicks(Format::Reward), 0);
  // Both ads are on screen together, which shows that clicks are counted per format.
  Call("showRewardVideo", {Activity(), "PassLevel"});
  Call("showInterstitial", {Activity(), "x"});
  app->Step(kDt);
  EXPECT_EQ(Net().Clicks(Format::Reward), 1);
  EXPECT_EQ(Net().Clicks(Format::Interstitial), 1);
  EXPECT_TRUE(rx->Has("Callback:REWARD_CLICK"));
  EXPECT_TRUE(rx->Has("Callback:INTERSTITIAL_CLICK"));
}

TEST_F(AdNetwork, APresentedVideoWaitsForTheViewer) {
  std::vector<AdsStandin::Presentation> shown;
  std::vector<Format> hidden;
  Net().presenter = [&](const AdsStandin::Presentation& p) { shown.push_back(p); };
  Net().onHide = [&](Format f) { hidden.push_back(f); };
  StartNetwork();
  Call("showRewardVideo", {Activity(), "Daily"});
  // No frame was stepped since the call, so the presenter must have been called from within
  // showRewardVideo itself.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].format, Format::Reward);
  EXPECT_EQ(shown[0].scenes, "Daily");
  EXPECT_FLOAT_EQ(shown[0].seconds, 3);
  // Long past the script's length, the card is still up.
  app->StepSeconds(10, kDt);
  EXPECT_TRUE(Net().IsShowing(Format::Reward));
  EXPECT_FALSE(rx->Has("Callback:REWARD_COMPLETE"));
  Net().Click(Format::Reward);
  // True means the video was watched to its end, which earns the key and the completion message;
  // false, further down, only closes it.
  Net().Dismiss(Format::Reward, true);
  app->Step(kDt);
  EXPECT_EQ(hidden, std::vector<Format>{Format::Reward});
  EXPECT_TRUE(rx->Has("Callback:REWARD_CLICK"));
  ASSERT_EQ(rx->WithPrefix("RewardSecretKeyCallback:").size(), 1u);
  EXPECT_TRUE(rx->Has("Callback:REWARD_COMPLETE"));
  // A second dismissal of the same video does nothing.
  Net().Dismiss(Format::Reward, true);
  app->Step(kDt);
  EXPECT_EQ(rx->WithPrefix("RewardSecretKeyCallback:").size(), 1u);
  // A shown video is used up, so the second one has to be loaded before it can be presented.
  ASSERT_TRUE(WaitFor("Callback:REWARD_LOADED"));
  Call("showRewardVideo", {Activity(), "Daily"});
  Net().Dismiss(Format::Reward, false);
  ASSERT_TRUE(WaitFor("Callback:REWARD_CLOSE"));
  // The log was not cleared, so the count is still the one key of the first video: closing early
  // added none.
  EXPECT_EQ(rx->WithPrefix("RewardSecretKeyCallback:").size(), 1u);
}

TEST_F(AdNetwork, ScriptedUnitsEcpmsAndClicksComeInTurnPerFormat) {
  AdsStandin::Script& s = Net().GetScript();
  s.instanceIds = {"unit_a", "unit_b"};
  // The empty entry is a real turn in the sequence, a video reported without an eCPM, and is not
  // skipped.
  s.ecpmSequence = {"12.5", "", "40"};
  s.rewardClicks = {0, 2};
  s.rewardSeconds = 1;
  StartNetwork();
  struct Seen {
    std::string unit, ecpm;
    size_t clicks;
  };
  std::vector<Seen> videos;
  for (int i = 0; i < 4; ++i) {
    Call("showRewardVideo", {Activity(), "PassLevel"});
    ASSERT_TRUE(WaitFor("Callback:REWARD_COMPLETE"));
    const auto sent = rx->WithPrefix("ImpressionCallback:");
    // The log is cleared at the end of each round, so exactly one impression belongs to this
    // video.
    ASSERT_EQ(sent.size(), 1u);
    const auto doc = nlohmann::json::parse(sent[0]);
    videos.push_back(
        {doc["instanceID"], doc["ecpm"],
         static_cast<size_t>(std::count(rx->got.begin(), rx->got.end(), "Callback:REWARD_CLICK"))});
    // The next round needs a loaded video. Clearing only after this wait also keeps the old
    // REWARD_LOADED from satisfying the next one.
    ASSERT_TRUE(WaitFor("Callback:REWARD_LOADED"));
    rx->got.clear();
  }
  // Each list wraps at its own length. The fourth video has index 3, so it takes unit 3 % 2 = 1
  // (unit_b), eCPM 3 % 3 = 0 ("12.5") and clicks 3 % 2 = 1 (two).
  const std::vector<std::tuple<std::string, std::string, size_t>> want = {
      {"unit_a", "12.5", 0}, {"unit_b", "", 2}, {"unit_a", "40", 0}, {"unit_b", "12.5", 2}};
  ASSERT_EQ(videos.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(videos[i].unit, std::get<0>(want[i]));
    EXPECT_EQ(videos[i].ecpm, std::get<1>(want[i]));
    EXPECT_EQ(videos[i].clicks, std::get<2>(want[i]));
  }
  // The counter runs over all four videos: 0 + 2 + 0 + 2.
  EXPECT_EQ(Net().Clicks(Format::Reward), 4);

  // Another format walks the lists from their start, and its viewer clicks nothing.
  Call("showInterstitial", {Activity(), "x"});
  ASSERT_TRUE(WaitFor("Callback:INTERSTITIAL_CLOSE"));
  const auto doc = nlohmann::json::parse(rx->WithPrefix("ImpressionCallback:").at(0));
  EXPECT_EQ(doc["instanceID"], "unit_a");
  EXPECT_EQ(doc["ecpm"], "12.5");
  EXPECT_FALSE(rx->Has("Callback:INTERSTITIAL_CLICK"));
}

TEST_F(AdNetwork, ScriptedClicksAreMadeOnAPresentedVideoToo) {
  Net().GetScript().rewardClicks = {3};
  int presented = 0;
  Net().presenter = [&](const AdsStandin::Presentation&) { ++presented; };
  StartNetwork();
  Call("showRewardVideo", {Activity(), "Task"});
  // Nobody dismisses the video here; the three clicks come from the script while it is still up.
  app->Step(kDt);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(Net().Clicks(Format::Reward), 3);
  EXPECT_EQ(std::count(rx->got.begin(), rx->got.end(), "Callback:REWARD_CLICK"), 3);
}

TEST_F(AdNetwork, BannersAndNativesStayUntilHidden) {
  StartNetwork();
  Call("loadNativeAd", {Activity(), 0.9, 0.3});
  ASSERT_TRUE(WaitFor("Callback:NATIVE_LOADED"));
  Call("showBanner", {Activity(), false});
  Call("showNativeAd", {Activity(), 0.05, 0.6});
  // Thirty seconds is far longer than the scripted video or interstitial, so a length wrongly
  // applied to these formats would have closed them.
  app->StepSeconds(30, kDt);
  EXPECT_TRUE(Net().IsShowing(Format::Banner));
  EXPECT_TRUE(Net().IsShowing(Format::Native));
  EXPECT_TRUE(rx->Has("Callback:NATIVE_OPEN"));
  Call("hideBanner");
  Call("hideNative");
  app->Step(kDt);
  EXPECT_FALSE(Net().IsShowing(Format::Banner));
  EXPECT_TRUE(rx->Has("Callback:NATIVE_CLOSE"));
  // A native that was shown is used up; another needs a new loadNativeAd.
  EXPECT_FALSE(Call("hasNative").AsBool());
}

TEST_F(AdNetwork, WithoutANetworkTheScriptsIdNamesItsImpressionAndIsSignedByNobody) {
  const long long now = 1767000000;
  // Built without any running ad network. The result has six fields joined by colons: rv1, unit,
  // eCPM, time, nonce and the word unsigned.
  const std::string id = AdsStandin::UnsignedVerificationId("unit_7-B", "12.5", now);
  const auto parts = testing_support::Split(id, ':');
  ASSERT_EQ(parts.size(), 6u) << id;
  EXPECT_EQ(parts[0], "rv1");
  EXPECT_EQ(parts[1], "unit_7-B");
  EXPECT_EQ(parts[2], "12.5");
  EXPECT_EQ(parts[3], std::to_string(now));
  EXPECT_EQ(parts[4].size(), 32u);
  EXPECT_TRUE(LowerHex(parts[4]));
  EXPECT_EQ(parts[5], "unsigned");
  // Every video gets its own nonce.
  EXPECT_NE(
      testing_support::Split(AdsStandin::UnsignedVerificationId("unit_7-B", "12.5", now), ':')[4],
      parts[4]);

  struct Case {
    const char* unit;
    const char* ecpm;
    const char* wantUnit;
    const char* wantEcpm;
  };
  // Unit and eCPM fall back independently: a bad unit becomes standin_unit and keeps its eCPM of
  // 5, while a bad eCPM becomes 0 and keeps its unit.
  const Case cases[] = {
      {"u1", "", "u1", "0"},  // no eCPM from the network
      {"u1", "1.2.3", "u1", "0"},
      {"u1", ".5", "u1", "0"},
      {"u1", "7.", "u1", "0"},                   // not a plain decimal
      {"bad unit:x", "5", "standin_unit", "5"},  // outside the allowed characters
      {"", "5", "standin_unit", "5"},            // none
      {"u1", "12345678901234567", "u1", "0"},    // too long
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " / " + c.ecpm);
    const auto p =
        testing_support::Split(AdsStandin::UnsignedVerificationId(c.unit, c.ecpm, now), ':');
    // Also proves that the colon in "bad unit:x" did not get through, since it would have added a
    // seventh field and shifted the rest.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[1], c.wantUnit);
    EXPECT_EQ(p[2], c.wantEcpm);
  }
}

// With an ad network address, a rewarded video is the network's: its impression and eCPM, and
// the verification id it signs once the video was watched.
TEST_F(AdNetwork, ARewardedVideoIsPricedAndSignedByTheAdNetwork) {
  testing_support::EnvelopeServer network;
  const std::string impression(32, 'a');
  network.Answer("/adnetwork/impression", 6000, {{"impressionId", impression}, {"ecpm", "42.5"}});
  network.Answer("/adnetwork/complete", 6000, {{"verificationId", "rv1:signed-by-the-network"}});
  app->OverrideSetting("adNetworkUrl", network.Url());
  StartNetwork();
  Call("showRewardVideo", {Activity(), "PassLevel"});
  ASSERT_TRUE(WaitFor("Callback:REWARD_COMPLETE"));

  const auto asked = network.Requests("/adnetwork/impression");
  ASSERT_EQ(asked.size(), 1u);
  const auto impressions = rx->WithPrefix("ImpressionCallback:");
  ASSERT_EQ(impressions.size(), 1u);
  const auto shown = nlohmann::json::parse(impressions[0]);
  // The request must name the same unit that the game is told about in the impression.
  EXPECT_EQ(nlohmann::json::parse(asked[0].body),
            (nlohmann::json{{"adUnitId", shown.at("instanceID")}}));
  EXPECT_EQ(shown.at("ecpm"), "42.5") << "the network's price, not the script's";
  const std::string completed = nlohmann::json{{"impressionId", impression}}.dump();
  // Exactly one completion call, handing back the impression id that the first answer gave out.
  ASSERT_EQ(network.Bodies("/adnetwork/complete"), std::vector<std::string>{completed});
  EXPECT_EQ(rx->WithPrefix("RewardSecretKeyCallback:"),
            std::vector<std::string>{"rv1:signed-by-the-network"});
  EXPECT_EQ(Net().VerificationIds(), std::vector<std::string>{"rv1:signed-by-the-network"});
  // The key comes before the completion message.
  const auto key = std::find(rx->got.begin(), rx->got.end(),
                             std::string("RewardSecretKeyCallback:rv1:signed-by-the-network"));
  const auto done = std::find(rx->got.begin(), rx->got.end(), "Callback:REWARD_COMPLETE");
  // If the key were missing, its search would give the end of the log, which is not before done,
  // so this fails in that case too.
  EXPECT_LT(key, done);
  EXPECT_TRUE(WaitFor("Callback:REWARD_LOADED")) << "the next video is fetched";
}

TEST_F(AdNetwork, ANetworkThatRefusesServesNoVideoOrSignsNoId) {
  struct Case {
    const char* name;
    int impressionCode;
    int completeCode;
    const char* expected;
  };
  // The first case is refused before the video plays, the second only after it was watched. The
  // latter still completes for the game, just without a key.
  for (const Case& c : {Case{"no impression", 4000, 6000, "Callback:REWARD_PLAY_ERROR"},
                        Case{"not watched long enough", 6000, 4601, "Callback:REWARD_COMPLETE"}}) {
    SCOPED_TRACE(c.name);
    // The fixture runs once per test, not per case, so the app is rebuilt by hand to give each
    // case empty counters and a new receiver.
    TearDown();
    SetUp();
    testing_support::EnvelopeServer network;
    network.Answer("/adnetwork/impression", c.impressionCode,
                   {{"impressionId", std::string(32, 'b')}, {"ecpm", "9"}});
    network.Answer("/adnetwork/complete", c.completeCode, {{"verificationId", "rv1:x"}});
    app->OverrideSetting("adNetworkUrl", network.Url());
    StartNetwork();
    Call("showRewardVideo", {Activity(), "PassLevel"});
    ASSERT_TRUE(WaitFor(c.expected));
    EXPECT_TRUE(rx->WithPrefix("RewardSecretKeyCallback:").empty());
    EXPECT_TRUE(Net().VerificationIds().empty());
    EXPECT_FALSE(Net().IsShowing(Format::Reward));
    EXPECT_TRUE(WaitFor("Callback:REWARD_LOADED")) << "the next video is fetched";
  }
}

TEST_F(AdNetwork, TheScriptIsReadFromTheSettings) {
  // The packaged settings carry a table of their own.
  const auto& shipped = app->Settings().at("adStandin");
  const AdsStandin::Script fromFile = AdsStandin::ScriptFromSettings(shipped);
  // Invalid entries are dropped on reading, so equal sizes mean that every packaged entry was
  // accepted.
  EXPECT_EQ(fromFile.ecpmTable.size(), shipped.at("ecpm").size());
  EXPECT_EQ(fromFile.instanceIds.size(), shipped.at("instanceIds").size());

  // Mixes valid and invalid values so that each rule shows: a bad entry in a list is left out
  // without spoiling its neighbours, and a bad or empty setting falls back.
  const auto s = AdsStandin::ScriptFromSettings(nlohmann::json::parse(R"({
    "initDelay": 2, "loadDelay": -4, "rewardSeconds": "long", "rewardOutcome": "close",
    "ecpm": [ {"min": 3, "max": 4, "weight": 2}, {"min": 9, "max": 1}, {"min": 1},
              {"min": 5, "max": 6, "weight": 0}, 7 ],
    "instanceIds": ["ok_1", "not ok", 5], "networks": [],
    "ecpmSequence": ["12.5", 30, "", "x", "1e3", -2, null],
    "rewardClicks": [1, -1, 2.5, 0, "3", 101]
  })"));
  const AdsStandin::Script defaults;
  EXPECT_FLOAT_EQ(s.initDelaySeconds, 2);
  // A negative delay is raised to 0, unlike the text given for rewardSeconds, which leaves the
  // default in place.
  EXPECT_FLOAT_EQ(s.loadDelaySeconds, 0);
  EXPECT_FLOAT_EQ(s.rewardSeconds, defaults.rewardSeconds);
  EXPECT_EQ(s.rewardOutcome, AdsStandin::RewardOutcome::Close);
  // Only the first band survives. The others have a minimum above the maximum, no maximum, a zero
  // weight, or are not an object.
  ASSERT_EQ(s.ecpmTable.size(), 1u);
  EXPECT_DOUBLE_EQ(s.ecpmTable[0].min, 3);
  EXPECT_DOUBLE_EQ(s.ecpmTable[0].weight, 2);
  EXPECT_EQ(s.instanceIds, std::vector<std::string>{"ok_1"});
  EXPECT_EQ(s.networks, defaults.networks);
  // The number 30 becomes text and the empty string stays as a turn without an eCPM; "x", "1e3",
  // -2 and null are dropped.
  EXPECT_EQ(s.ecpmSequence, (std::vector<std::string>{"12.5", "30", ""}));
  // Zero is a valid turn with no click. Negative, fractional, textual and too large counts are
  // dropped.
  EXPECT_EQ(s.rewardClicks, (std::vector<int>{1, 0}));
  // Not an object: the defaults.
  EXPECT_EQ(AdsStandin::ScriptFromSettings(nlohmann::json(3)).ecpmTable.size(),
            defaults.ecpmTable.size());
}

}  // namespace
}  // namespace bridge_test
