// The event catalogue against what reaches the analytics bridge: names, properties in their
// order and of their types, the type check, and the readable stream the bridge's stand-in keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/JsonLinesLog.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/player/UserDataStorage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using OJson = nlohmann::ordered_json;

// Runs the analytics component and the player's record on one object of a real App, in a temporary
// folder. Tests call an operation and then read what came out, either from the recorded Java calls
// through Events() and UserProperties(), or from the bridge's file through Stream().
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir_.Path()});
    engine::Object* root = app_->CreateObject("gameRoot");
    analytics_ = &root->AddComponent<CAnalytics>();
    analytics_->InitAnalytic();
    record_ = &root->AddComponent<UserDataStorage>();
    record_->InitUserData();
    // Java calls made during set-up are dropped, so the sizes the tests check count their own
    // calls. The stream file is not emptied here, so TheStreamHoldsEveryCallAsSent also relies on
    // set-up writing no line to it.
    bridge::java::JavaEnv::Get().ClearCalls();
  }
  // The app goes first, while its folder still exists. The analytics_ and record_ pointers lead
  // into it and must not be used after this.
  void TearDown() override { app_.reset(); }

  struct Sent {
    std::string name;
    std::string json;  // the properties as the bridge passed them on
  };
  // The analytics events that reached the Java side, in order.
  std::vector<Sent> Events() const {
    // The first argument is the event's name and the second its properties as one JSON text. An
    // event without properties carries the text "null" there, which is different from the "{}" of
    // an event whose properties were all refused.
    std::vector<Sent> out;
    for (const auto& c : bridge::java::JavaEnv::Get().CallsOf("logThinkingDataEvent"))
      out.push_back({c.args.at(0).AsString(), c.args.at(1).AsString()});
    return out;
  }
  std::vector<std::string> UserProperties() const {
    std::vector<std::string> out;
    for (const auto& c : bridge::java::JavaEnv::Get().CallsOf("setThinkingDataUserProperty"))
      out.push_back(c.args.at(0).AsString());
    return out;
  }
  // Lines are parsed into the ordered JSON type, so a later dump() gives the members back in the
  // order they were written and can be compared with a literal text. If the file does not exist
  // the loop does not run and the result is empty.
  std::vector<OJson> Stream() const {
    std::vector<OJson> lines;
    std::ifstream in(dir_.Path() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(OJson::parse(line));
    return lines;
  }

  // Declared before the app because members are destroyed in reverse order, so the folder outlasts
  // the app even if TearDown did not run.
  testing_support::TempDir dir_;
  std::unique_ptr<engine::App> app_;
  // These two are owned by the app's object, not by the fixture.
  CAnalytics* analytics_ = nullptr;
  UserDataStorage* record_ = nullptr;
};

// Every event of the catalogue the game sends by now: its operation, and the exact JSON the
// bridge receives (members in order, of their types); "null" for an event without properties.
TEST_F(CatalogueTest, EachOperationSendsItsEventWithItsProperties) {
  // The event name is not a unique key: checkin_click and piggy_click appear twice, once with an
  // open mode and once without. Some operations are overloaded too. OnTaskClick(2) sends
  // daily_task_click with an index, while OnTaskClick(std::string("daily_task")) sends task_click
  // with a position, so the explicit std::string in a row is what chooses the overload.
  struct Row {
    const char* event;
    std::function<void(CAnalytics&)> send;
    // Compared as text, so the order of members and the way a number is written both count: 2295 *
    // 10000 must arrive as 22950000, and 12.5 without extra digits. The reward_show row also
    // expects a first_begin member that its call does not pass in.
    const char* json;
  } rows[] = {
      {"reward_request", [](CAnalytics& a) { a.OnRewardRequest("level_packet"); },
       R"({"position":"level_packet"})"},
      {"reward1_request", [](CAnalytics& a) { a.OnReawrdRequestFrist("PassLevel"); },
       R"({"position":"PassLevel"})"},
      {"reward_show", [](CAnalytics& a) { a.OnRewardShow("level_packet"); },
       R"({"position":"level_packet","first_begin":1})"},
      {"reward_click", [](CAnalytics& a) { a.OnRewardClick("level_packet"); },
       R"({"position":"level_packet"})"},
      {"interstitial_request", [](CAnalytics& a) { a.OnInterstitialRequest("level_packet"); },
       R"({"position":"level_packet"})"},
      {"interstitial_show", [](CAnalytics& a) { a.OnInterstitialShow("PassLevel"); },
       R"({"position":"PassLevel"})"},
      {"interstitial_click", [](CAnalytics& a) { a.OnInterstitialClick("PassLevel"); },
       R"({"position":"PassLevel"})"},
      {"newinterstitial_request", [](CAnalytics& a) { a.OnIntersPageRequest("packet_got"); },
       R"({"position":"packet_got"})"},
      {"newinterstitial_show", [](CAnalytics& a) { a.OnIntersPageShow("packet_got"); },
       R"({"position":"packet_got"})"},
      {"newinterstitial_click", [](CAnalytics& a) { a.OnIntersPageClick("packet_got"); },
       R"({"position":"packet_got"})"},
      {"Ecpm_show", [](CAnalytics& a) { a.OnAdShowCallBack("banner", 12.5); },
       R"({"type":"banner","value":12.5})"},
      {"Ecpm_null", [](CAnalytics& a) { a.OnEcpmNull("native"); }, R"({"type":"native"})"},
      {"link_start", [](CAnalytics& a) { a.OnLevelStartEvent(7, 1); },
       R"({"level":7,"first_begin":1})"},
      {"link_complete", [](CAnalytics& a) { a.OnLevelComplete(8, 41); },
       R"({"level":8,"duration":41})"},
      {"packet_get", [](CAnalytics& a) { a.OnPacketGet("level_packet"); },
       R"({"position":"level_packet"})"},
      {"packet_open", [](CAnalytics& a) { a.OnPacketOpen("level_packet"); },
       R"({"position":"level_packet"})"},
      {"packet_got", [](CAnalytics& a) { a.OnPacketGot("level_packet", 2295 * 10000); },
       R"({"position":"level_packet","result":22950000})"},
      {"packet_close", [](CAnalytics& a) { a.OnPacketClose("level_packet"); },
       R"({"position":"level_packet"})"},
      {"daily_task_click", [](CAnalytics& a) { a.OnTaskClick(2); }, R"({"index":2})"},
      {"daily_task_get", [](CAnalytics& a) { a.OnTaskGet(2); }, R"({"index":2})"},
      {"achievement_task_click", [](CAnalytics& a) { a.OnAchieveClick(3); }, R"({"index":3})"},
      {"achievement_task_get", [](CAnalytics& a) { a.OnAchieveGet(3); }, R"({"index":3})"},
      {"task_click", [](CAnalytics& a) { a.OnTaskClick(std::string("daily_task")); },
       R"({"position":"daily_task"})"},
      {"checkin_show", [](CAnalytics& a) { a.OnDailyCheckInShow("auto"); },
       R"({"open_mode":"auto"})"},
      {"checkin_click", [](CAnalytics& a) { a.OnDailyCheckInClick(std::string("manual")); },
       R"({"open_mode":"manual"})"},
      {"checkin_done", [](CAnalytics& a) { a.OnDailyCheckInDone("auto", 3); },
       R"({"open_mode":"auto","days":3})"},
      {"checkin_close", [](CAnalytics& a) { a.OnDailyCheckInCloseClick("auto"); },
       R"({"open_mode":"auto"})"},
      {"piggy_show", [](CAnalytics& a) { a.OnPiggyShow("auto"); }, R"({"open_mode":"auto"})"},
      {"piggy_click", [](CAnalytics& a) { a.OnPiggyClick(std::string("auto")); },
       R"({"open_mode":"auto"})"},
      {"piggy_success", [](CAnalytics& a) { a.OnPiggySuccess("auto"); }, R"({"open_mode":"auto"})"},
      {"withdraw_success", [](CAnalytics& a) { a.OnWithDrawSuccess(1, 3000); },
       R"({"index":1,"amount":3000})"},
      {"reach_homepage", [](CAnalytics& a) { a.OnReachHome(2.5); }, R"({"timeconsuming":2.5})"},
      {"firstreach_homepage", [](CAnalytics& a) { a.OnReachHomeList(2.5); },
       R"({"timeconsuming":2.5})"},
      {"login_fail", [](CAnalytics& a) { a.OnLoginFail("授权操作取消"); },
       R"({"reason":"授权操作取消"})"},
      {"app_end", [](CAnalytics& a) { a.OnAppEnd("level_select"); },
       R"({"end_position":"level_select"})"},
      {"NewPlayer", [](CAnalytics& a) { a.isNewPlayer(); }, R"({"idata":1})"},
      {"first_open_time", [](CAnalytics& a) { a.OnFirstAppOpen(); }, "null"},
      {"game_start", [](CAnalytics& a) { a.OnGameStart(); }, "null"},
      {"withdraw_click", [](CAnalytics& a) { a.OnWithdrawClick(); }, "null"},
      {"withdraw_close", [](CAnalytics& a) { a.OnWithdrawClose(); }, "null"},
      {"setting_click", [](CAnalytics& a) { a.OnSettingClick(); }, "null"},
      {"setting_close", [](CAnalytics& a) { a.OnSettingClose(); }, "null"},
      {"task_close", [](CAnalytics& a) { a.OnTaskClose(); }, "null"},
      {"checkin_click", [](CAnalytics& a) { a.OnDailyCheckInClick(); }, "null"},
      {"piggy_click", [](CAnalytics& a) { a.OnPiggyClick(); }, "null"},
      {"piggy_close", [](CAnalytics& a) { a.OnPiggyClose(); }, "null"},
      {"click_wechat_login", [](CAnalytics& a) { a.OnClickWechatLogin(); }, "null"},
      {"login_succeed", [](CAnalytics& a) { a.OnLoginSucceed(); }, "null"},
      {"picture_show", [](CAnalytics& a) { a.OnSwipeVerificationShow(); }, "null"},
      {"picture_success", [](CAnalytics& a) { a.OnSwipeVerificationSucceed(); }, "null"},
  };
  // The rows share one analytics component and run in table order, so a row sees whatever state
  // the rows before it left behind. Keep that in mind when moving or inserting one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    bridge::java::JavaEnv::Get().ClearCalls();
    row.send(*analytics_);
    const auto sent = Events();
    // An ASSERT, because the next two lines read the first element. A row that sends no event, or
    // two, ends the whole test here, and the rows after it are not tried.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, row.event);
    EXPECT_EQ(sent[0].json, row.json);
  }
}

TEST_F(CatalogueTest, TheLoadErrorCarriesTheStepAndTheWholeSecondsSinceTheStart) {
  // Half a second past the third is deliberate: 3.5 has to be reported as 3, while rounding to the
  // nearest second would give 4.
  app_->StepSeconds(3.5f);
  analytics_->AppLoadErrEvent("load_game_json");
  const auto sent = Events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "AppLoadErrEvent");
  EXPECT_EQ(sent[0].json, R"({"stype":"load_game_json","timesec":3})");
}

// A value of another type than the key takes is dropped with the error line; the event goes out
// without it, and the next event starts from nothing.
TEST_F(CatalogueTest, AValueOfTheWrongTypeIsDroppedAndEventsNeverShareProperties) {
  testing_support::LogCapture log;
  // Adds() collects a property for the event that is sent next. The integer 3 is not widened to
  // 3.0: it is refused, and the log line names the key, the value, the type taken and the type
  // given, in that order.
  analytics_->Adds(AnalyticKey::timeconsuming, 3);  // an integer where a double is taken
  analytics_->WriteAnalytic("reach_homepage");
  EXPECT_TRUE(log.Contains("====汇报数据类型不匹配。。timeconsuming = 3:(Double!=Int32)"))
      << log.Text();
  // 2.5 has an exact double form, so it is the type alone that gets the value refused. The refusal
  // touches this one key, and the position added after it still goes out.
  analytics_->Adds(AnalyticKey::value, 2.5f);  // single precision where a double is taken
  analytics_->Adds(AnalyticKey::position, std::string("x"));
  // Sending empties the collected properties. "one" takes the position with it and "two", with
  // nothing added in between, goes out as "{}".
  analytics_->WriteAnalytic("one");
  analytics_->WriteAnalytic("two");
  const auto sent = Events();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].json, "{}");
  EXPECT_EQ(sent[1].json, R"({"position":"x"})");
  EXPECT_EQ(sent[2].json, "{}");
  EXPECT_TRUE(log.Contains("value = 2.5:(Double!=Single)")) << log.Text();
  // The collection of pending properties is a member of the component, shared by the operations,
  // so anything left in it would turn up in the next event.
  EXPECT_TRUE(analytics_->lumoDataDict.empty());
}

TEST_F(CatalogueTest, UserPropertiesGoOutAsTheyAreSet) {
  // The record's fields are written directly, and the operations below pick them up at the moment
  // they are called.
  record_->totalPacketGetSucceedNum = 4;
  // Widened to double, this value would print as 0.30000001192092896. The expected text further
  // down is 0.3, so the operation has to convert it by its short decimal form.
  record_->userAmount = 0.3f;
  analytics_->OnUsePacket();
  analytics_->UserAmountNum();
  analytics_->SendUserDay();
  const auto sent = UserProperties();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], R"({"use_packet":4})");
  EXPECT_EQ(sent[1], R"({"withdraw_lefttimes":0.3})");  // the single-precision value as it reads
  // The ordered type matters here. A sorted JSON object would put daylink before dayloginavg, and
  // the check on the first key would then say nothing about the order sent.
  const OJson day = OJson::parse(sent[2]);
  ASSERT_EQ(day.size(), 3u);
  EXPECT_EQ(day.begin().key(), "dayloginavg");
  EXPECT_EQ(day["daylink"], 1);
  // The login time changes from run to run, so its type is checked and not its value.
  EXPECT_TRUE(day["logintime"].is_string());
}

// The channel comes from the ad logic, which asks the device tools once.
TEST_F(CatalogueTest, TheNetworkIsTheChannelOfTheAdLogic) {
  // Set before CVemora exists, so the channel is already in place whenever the component asks for
  // it.
  app_->OverrideSetting("channelName", "huawei");
  app_->CreateObject("CVemora")->AddComponent<CVemora>();
  analytics_->OnNetwork();
  analytics_->OnNetwork();
  // Both calls send the property again. What happens once is the question to the device, which the
  // next check counts, so the second call must use a channel kept from the first.
  EXPECT_EQ(UserProperties(),
            (std::vector<std::string>{R"({"network":"huawei"})", R"({"network":"huawei"})"}));
  EXPECT_EQ(bridge::java::JavaEnv::Get().CallsOf("getChannelName").size(), 1u);
}

// The library's object is asked for once a run, however many calls go to it.
TEST_F(CatalogueTest, TheAnalyticsObjectIsObtainedOnce) {
  // Set-up cleared the record, so the single "instance" call counted below has to come from this
  // first event. It shows that the object is obtained on first use, and that events and user
  // properties then share it.
  analytics_->OnGameStart();
  analytics_->OnGameStart();
  analytics_->OnUsePacket();
  EXPECT_EQ(bridge::java::JavaEnv::Get().CallsOf("instance").size(), 1u);
}

// What the bridge received, a line each, properties exactly as sent.
TEST_F(CatalogueTest, TheStreamHoldsEveryCallAsSent) {
  analytics_->OnAdShowCallBack("banner", 12.5);
  analytics_->OnGameStart();
  analytics_->OnUsePacket();
  const auto lines = Stream();
  // Checked with ASSERT because the lines are indexed below. The calls were made outside a frame,
  // so the file can be read straight after them.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "track");
  EXPECT_EQ(lines[0]["name"], "Ecpm_show");
  EXPECT_EQ(lines[0]["properties"].dump(), R"({"type":"banner","value":12.5})");
  EXPECT_EQ(std::string(lines[0]["t"]).size(), 19u);  // yyyy-MM-dd HH:mm:ss
  EXPECT_EQ(lines[1]["name"], "game_start");
  // In the file an event without properties has a real JSON null, while the Java call gets the
  // text "null".
  EXPECT_TRUE(lines[1]["properties"].is_null());
  EXPECT_EQ(lines[2]["kind"], "user_set");
  EXPECT_FALSE(lines[2].contains("name"));
  // Zero because the fixture's folder is new and this test leaves the packet count as the record
  // starts it.
  EXPECT_EQ(lines[2]["properties"].dump(), R"({"use_packet":0})");
}

// A frame's lines go to the file together at its end; outside a frame each at once.
TEST(JsonLinesLog, AFramesLinesAreWrittenAtItsEnd) {
  testing_support::TempDir dir;
  const std::string path = dir.Path() + "/analytics.jsonl";
  // Shared between the test and the component below: the component appends to it inside a frame,
  // and the test appends once more outside.
  auto log = std::make_shared<bridge::standin::JsonLinesLog>(path);
  engine::App app({.persistentDir = dir.Path()});
  struct Writer : engine::Component {
    std::shared_ptr<bridge::standin::JsonLinesLog> log;
    std::string logPath;
    // A value the file could not give, so "Update has not run" stays distinct from "the file was
    // empty or absent", which reads as an empty text.
    std::string seenInFrame = "unset";
    void Update() override {
      // Makes the writer act in the first frame alone, so a further step would not add lines the
      // expected texts do not have.
      if (seenInFrame != "unset") return;
      log->Append({{"n", 1}});
      log->Append({{"n", 2}});
      // Read back in the same Update, right after both appends. Finding nothing yet is what proves
      // that the lines are held until the frame ends.
      seenInFrame = engine::files::ReadAll(logPath).value_or("");
    }
  };
  auto& writer = app.CreateObject("writer")->AddComponent<Writer>();
  writer.log = log;
  writer.logPath = path;
  app.Step(1.f / 60);
  // This fails in two ways: if a line was written during the frame, and if Update did not run at
  // all, since the text would then still be "unset".
  EXPECT_EQ(writer.seenInFrame, "");
  EXPECT_EQ(engine::files::ReadAll(path).value_or(""), "{\"n\":1}\n{\"n\":2}\n");
  // No Step follows this append, so the third line can be in the file only if it was written at
  // once.
  log->Append({{"n", 3}});
  EXPECT_EQ(engine::files::ReadAll(path).value_or(""), "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
}

// Past its cap the stream moves aside (the one before it goes) and starts anew.
TEST(JsonLinesLog, StaysUnderItsCap) {
  testing_support::TempDir dir;
  const std::string path = dir.Path() + "/analytics.jsonl";
  bridge::standin::JsonLinesLog log(path, 100);
  // A line takes 37 bytes with its line break, or 38 from n = 10 on. Two fit under the cap of 100
  // and a third would make at least 111, so thirty lines force the file to move aside many times,
  // including when an earlier moved file is already there.
  for (int i = 0; i < 30; ++i) log.Append({{"n", i}, {"pad", std::string(20, 'x')}});
  // A file that does not exist counts as size 0, so the check that the moved file is larger than 0
  // also proves that a move took place.
  const auto size = [](const std::string& p) {
    return engine::files::ReadAll(p).value_or("").size();
  };
  EXPECT_LE(size(path), 100u);
  EXPECT_LE(size(dir.Path() + "/analytics.1.jsonl"), 100u);
  EXPECT_GT(size(dir.Path() + "/analytics.1.jsonl"), 0u);
  // The newest line is in the current file, whole.
  const std::string text = engine::files::ReadAll(path).value_or("");
  // 29 is the last number appended. Together with the line break checked next, this shows that
  // moving the file neither loses nor cuts the line being written.
  EXPECT_NE(text.find(R"({"n":29,)"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
