/*
 * Checks what the ad, device and analytics wrappers send over the Java bridge: class, method,
 * static or instance call, and arguments. Most tests are tables whose rows pair an operation with
 * the calls it must make. For each row the fixture empties the bridge's call log, runs the
 * operation, drops the look-ups and compares what is left in order. The other tests cover
 * operations that must send nothing, a null answer from Java, and tools that answer without Java.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Analytics.h"
#include "game/ads/AndroidManager.h"
#include "game/ads/CommonUtils.h"
#include "support/World.h"

namespace ads_test {
namespace {

using bridge::java::JavaArgs;
using bridge::java::JavaValue;
using ORBSDK::AdsManager;
using ORBSDK::Analytics;
using ORBSDK::CommonUtils;

// These names are compared as text with the class name in each logged call. Calls on the ads and
// analytics classes are expected on an object, those on the tools class as static calls.
constexpr const char* kAds = "com.vemora.ads.AdsManager";
constexpr const char* kTools = "com.vemora.tools.CommonUtils";
constexpr const char* kAnalytics = "com.vemora.analytics.Analytics";

// One call as the log should show it. A list of these is ordered, and an empty list demands that
// nothing was sent.
struct Expected {
  std::string className;
  std::string method;
  bool isStatic;
  JavaArgs args;
};

class CallsWorld : public ::testing::Test {
 protected:
  // The calls an operation made into the libraries, without the look-ups of the library objects
  // and of the application context.
  static std::vector<bridge::java::JavaCall> CallsOf(const std::function<void()>& op) {
    // The log is shared by the whole environment, so it is emptied first; otherwise calls from
    // set-up, from earlier rows or from fetching the activity would be counted as the operation's
    // own.
    auto& env = bridge::java::JavaEnv::Get();
    env.ClearCalls();
    op();
    std::vector<bridge::java::JavaCall> out;
    // The filter goes by method name alone, whatever the class. An operation whose own Java method
    // had one of these two names would therefore look as if it sent nothing.
    for (const auto& c : env.Calls())
      if (c.method != "instance" && c.method != "getApplicationContext") out.push_back(c);
    return out;
  }
  // Used only for the failure message, where it prints the received and expected arguments next to
  // each other.
  static std::string Describe(const JavaArgs& args) {
    std::string s;
    for (const auto& a : args) s += a.Describe() + " ";
    return s;
  }
  void Check(const std::string& name, const std::function<void()>& op,
             const std::vector<Expected>& expected) {
    // Adds the row's name to each failure below; the rows share these lines, so the line number
    // alone would not tell them apart.
    SCOPED_TRACE(name);
    const auto calls = CallsOf(op);
    // A wrong count leaves Check at once, which keeps expected[i] within bounds in the loop. Only
    // this row ends: the assertion returns from Check, not from the test, so the caller's loop
    // goes on to the next row.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].className, expected[i].className);
      EXPECT_EQ(calls[i].method, expected[i].method);
      EXPECT_EQ(calls[i].isStatic, expected[i].isStatic);
      // Compares the whole argument list, so a missing, extra or reordered argument fails just
      // like a wrong value.
      EXPECT_TRUE(calls[i].args == expected[i].args)
          << "got " << Describe(calls[i].args) << "want " << Describe(expected[i].args);
    }
  }

  // Must stay ahead of app and ads, which are taken from it during initialisation.
  testing_support::World world{testing_support::WorldOptions().AdBridge()};
  engine::App* app = &world.app;
  AdsManager* ads = world.ads;
};

TEST_F(CallsWorld, AdOperationsCallTheirJavaMethodsWithTheirArguments) {
  const JavaValue act = ORBSDK::AndroidManager::currentlyActivity();
  // The activity is an expected argument in many rows. Were it null, a wrapper that passed null
  // could match those rows and the test would prove little.
  ASSERT_FALSE(act.IsNull());
  AdsManager& a = *ads;
  struct Case {
    const char* name;
    std::function<void()> op;
    const char* method;
    JavaArgs args;
  };
  // The rows fix which methods take the activity as first argument and which do not: showBanner
  // gets it, hideBanner gets nothing. For the queries, such as IsAvailableNative, only the call
  // made is checked and the answer is ignored.
  const std::vector<Case> cases = {
      {"Init", [&] { a.Init(); }, "initAds", {act}},
      {"LoadSplash", [&] { a.LoadSplash(false); }, "loadSplash", {act, false}},
      {"ShowSplash", [&] { a.ShowSplash(); }, "showSplash", {act}},
      {"ShowBanner", [&] { a.ShowBanner(true); }, "showBanner", {act, true}},
      {"HideBanenr", [&] { a.HideBanenr(); }, "hideBanner", {}},
      {"IsAvailableInterstitial", [&] { a.IsAvailableInterstitial(); }, "hasInterstitial", {act}},
      {"ShowInterstitial",
       [&] { a.ShowInterstitial("level_end"); },
       "showInterstitial",
       {act, "level_end"}},
      {"IsAvailableIntersPage", [&] { a.IsAvailableIntersPage(); }, "hasIntersPage", {act}},
      {"ShowIntersPage", [&] { a.ShowIntersPage("page"); }, "showIntersPage", {act, "page"}},
      {"IsAvailableRewardVideo", [&] { a.IsAvailableRewardVideo(); }, "hasRewardVideo", {act}},
      {"ShowRewardVideo",
       [&] { a.ShowRewardVideo("PassLevel"); },
       "showRewardVideo",
       {act, "PassLevel"}},
      {"LoadNative", [&] { a.LoadNative(0.9, 0.25); }, "loadNativeAd", {act, 0.9, 0.25}},
      {"IsAvailableNative", [&] { a.IsAvailableNative(); }, "hasNative", {}},
      {"ShowNative", [&] { a.ShowNative(0.05, 0.7); }, "showNativeAd", {act, 0.05, 0.7}},
      {"HideNative", [&] { a.HideNative(); }, "hideNative", {}},
      {"IsValidUser", [&] { a.IsValidUser(); }, "isValidUser", {}},
      {"GetIPAddress", [&] { a.GetIPAddress(); }, "getRealCountry", {}},
      {"CheckGdprStatus", [&] { a.CheckGdprStatus(); }, "getGDPRStatus", {}},
      {"AgreeGDPR", [&] { a.AgreeGDPR(true); }, "agreeGDPR", {true}},
      {"AgreeCOPPA", [&] { a.AgreeCOPPA(false); }, "agreeCOPPA", {false}},
      {"LoadInterstitialAD", [&] { a.LoadInterstitialAD(); }, "loadInterstitialAd", {act}},
      {"LoadRewardedAD", [&] { a.LoadRewardedAD(); }, "loadRewardedAd", {act}},
      {"SetAdSoundEnable", [&] { a.SetAdSoundEnable(true); }, "setAdSoundEnable", {true}},
      {"SetTopOnChannel", [&] { a.SetTopOnChannel("huawei"); }, "setChannel", {"huawei"}},
      {"SetTopOnSupChannel", [&] { a.SetTopOnSupChannel("sub"); }, "setSubChannel", {"sub"}},
      {"ShowOpenOrInstallAppDialog",
       [&] { a.ShowOpenOrInstallAppDialog(); },
       "showOpenOrInstallAppDialog",
       {}},
      {"SetDownloadDialog", [&] { a.SetDownloadDialog(true); }, "showAppDialog", {true}},
  };
  // Class and call kind are the same for the whole table, so they are filled in here. A row thus
  // expects exactly one call, made on an object.
  for (const auto& c : cases) Check(c.name, c.op, {{kAds, c.method, false, c.args}});
  // These two stay on this side.
  Check("ShowRewardVideoVerify", [&] { a.ShowRewardVideoVerify("x"); }, {});
  EXPECT_EQ(a.GetIOSIDFA(), "");
}

TEST_F(CallsWorld, DeviceToolsAreStaticCallsWithTheirArguments) {
  const JavaValue act = ORBSDK::AndroidManager::currentlyActivity();
  // The tools take either the activity or the application context, and the table states which one
  // each method gets: showToast the activity, vibrator the context. Swapping the two in a wrapper
  // is meant to fail here.
  const JavaValue ctx = ORBSDK::AndroidManager::GetContext();
  ASSERT_FALSE(ctx.IsNull());
  struct Case {
    const char* name;
    std::function<void()> op;
    std::vector<Expected> calls;
  };
  // Integer arguments spell out their width, since a Java long has 64 bits and an int 32: vibrator
  // takes the former, saveToAlbum the latter, with MediaType::Video sent as 1. DownLoadAndroidApk
  // is the one row with two calls, and the order counts: registerDownloadApk comes before
  // downloadApk.
  const std::vector<Case> cases = {
      {"Vibrator",
       [] { CommonUtils::Vibrator(150); },
       {{kTools, "vibrator", true, {ctx, int64_t{150}}}}},
      {"GetChannelName",
       [] { CommonUtils::GetChannelName("CHANNEL_NAME"); },
       {{kTools, "getChannelName", true, {act, "CHANNEL_NAME"}}}},
      {"GetVerName", [] { CommonUtils::GetVerName(); }, {{kTools, "getVerName", true, {ctx}}}},
      {"GetVerCode", [] { CommonUtils::GetVerCode(); }, {{kTools, "getVersionCode", true, {ctx}}}},
      {"DownLoadAndroidApk",
       [] { CommonUtils::DownLoadAndroidApk("https://x/a.apk"); },
       {{kTools, "registerDownloadApk", true, {act}},
        {kTools, "downloadApk", true, {"https://x/a.apk"}}}},
      {"IsAppInstall",
       [] { CommonUtils::IsAppInstall("com.tencent.mm"); },
       {{kTools, "isAppInstall", true, {act, "com.tencent.mm"}}}},
      {"ShowToast",
       [] { CommonUtils::ShowToast("hi"); },
       {{kTools, "showToast", true, {act, "hi"}}}},
      {"CopyTextToClipboard",
       [] { CommonUtils::CopyTextToClipboard("t"); },
       {{kTools, "copyStringToClipboard", true, {ctx, "t"}}}},
      {"CheckAndroidPermission",
       [] { CommonUtils::CheckAndroidPermission("CAMERA"); },
       {{kTools, "checkPermission", true, {ctx, "CAMERA"}}}},
      {"RequestAndroidPermission",
       [] { CommonUtils::RequestAndroidPermission("CAMERA"); },
       {{kTools, "requestPermission", true, {act, "CAMERA"}}}},
      {"ShareInstagram",
       [] { CommonUtils::ShareInstagram("Obj", "Fn", "/p.png"); },
       {{kTools, "shareInstagram", true, {"Obj", "Fn", ctx, "/p.png"}}}},
      {"ShareNative",
       [] { CommonUtils::ShareNative("Obj", "Fn", "/p.png", "T"); },
       {{kTools, "shareNative", true, {"Obj", "Fn", ctx, "/p.png", "T"}}}},
      {"SaveMedia",
       [] { CommonUtils::SaveMedia("Obj", "Fn", "/v.mp4", ORBSDK::MediaType::Video); },
       {{kTools, "saveToAlbum", true, {"Obj", "Fn", ctx, "/v.mp4", int32_t{1}}}}},
      {"CopyFile",
       [] { CommonUtils::CopyFile("/a", "/b"); },
       {{kTools, "copyFile", true, {ctx, "/a", "/b"}}}},
      {"OpenAndroidAppStore",
       [] { CommonUtils::OpenAndroidAppStore("com.x", "https://s"); },
       {{kTools, "openChinaShop", true, {ctx, "com.x", "https://s"}}}},
  };
  // Rows carry complete calls here, unlike the ad table, because one operation may make more than
  // one.
  for (const auto& c : cases) Check(c.name, c.op, c.calls);
}

TEST_F(CallsWorld, AnalyticsCallsGoToTheLibraryObject) {
  const JavaValue act = ORBSDK::AndroidManager::currentlyActivity();
  // An ordered_json writes its keys in insertion order and without spaces, so the rows can expect
  // the exact text {"level":3,"name":"a"}.
  const nlohmann::ordered_json dict = {{"level", 3}, {"name", "a"}};
  struct Case {
    const char* name;
    std::function<void()> op;
    const char* method;
    JavaArgs args;
  };
  // SetThinkTrackEvent appears three times because its properties reach Java in three ways. A
  // dictionary is sent as compact JSON, leaving it out sends the text "null", and ready-made text
  // goes through unchanged, with its spaces kept. InitReYunSDK is the only row that passes the
  // activity.
  const std::vector<Case> cases = {
      {"LogAdjustEvent", [] { Analytics::LogAdjustEvent("tok1"); }, "logAdjustEvent", {"tok1"}},
      {"InitReYunSDK",
       [] { Analytics::InitReYunSDK("key", "chan"); },
       "initReyun",
       {act, "key", "chan"}},
      {"GetReyunID", [] { Analytics::GetReyunID(); }, "getRenYunId", {}},
      {"LogReYunEvent", [] { Analytics::LogReYunEvent("ev"); }, "setTrackingEvent", {"ev"}},
      {"SetThinkTrackEvent dict",
       [&] { Analytics::SetThinkTrackEvent("e", dict); },
       "logThinkingDataEvent",
       {"e", R"({"level":3,"name":"a"})"}},
      {"SetThinkTrackEvent none",
       [] { Analytics::SetThinkTrackEvent("e"); },
       "logThinkingDataEvent",
       {"e", "null"}},
      {"SetThinkTrackEvent text",
       [] { Analytics::SetThinkTrackEvent("e", "{ \"a\" : 1 }"); },
       "logThinkingDataEvent",
       {"e", "{ \"a\" : 1 }"}},
      {"SetThinkUser",
       [&] { Analytics::SetThinkUser(dict); },
       "setThinkingDataUserProperty",
       {R"({"level":3,"name":"a"})"}},
      {"SetThinkUser text",
       [] { Analytics::SetThinkUser("{}"); },
       "setThinkingDataUserProperty",
       {"{}"}},
      {"SetThinkUserOnce",
       [&] { Analytics::SetThinkUserOnce(dict); },
       "setThinkingDataUserOnce",
       {R"({"level":3,"name":"a"})"}},
      {"getThinkDataDistinctId",
       [] { Analytics::getThinkDataDistinctId(); },
       "getThinkingDataDistinctId",
       {}},
      {"SaveAttribution",
       [] { Analytics::SaveAttribution("organic"); },
       "setAdjustNetwork",
       {"organic"}},
      {"SetThinkVistorID",
       [] { Analytics::SetThinkVistorID("v"); },
       "setThinkingDataVisitorID",
       {"v"}},
      {"SetThinkLoginID", [] { Analytics::SetThinkLoginID("u"); }, "setThinkingDataUserID", {"u"}},
      {"SetThinkLogout", [] { Analytics::SetThinkLogout(); }, "setThinkingDataLogout", {}},
      {"SetThinkSuperProperties",
       [&] { Analytics::SetThinkSuperProperties(dict); },
       "setThinkingDataUserSuperProperty",
       {R"({"level":3,"name":"a"})"}},
      {"UnsetThinkProperties",
       [] { Analytics::UnsetThinkProperties("p"); },
       "unSetThinkingDataUserSuperProperty",
       {"p"}},
      {"SetThinkTimeTrackEvent",
       [] { Analytics::SetThinkTimeTrackEvent("t"); },
       "logThinkingDataTimeEvent",
       {"t"}},
      {"SetThinkUserAdd",
       [&] { Analytics::SetThinkUserAdd(dict); },
       "setThinkingDataUserAdd",
       {R"({"level":3,"name":"a"})"}},
      {"DeleteThinkUser", [] { Analytics::DeleteThinkUser(); }, "deleteThinkingDataUser", {}},
      {"LogAdjustRevenueEvent",
       [] { Analytics::LogAdjustRevenueEvent("rev", 0.25, "CNY"); },
       "logAdjustRevenueEvent",
       {"rev", 0.25, "CNY"}},
  };
  // As in the ad table, each row stands for a single call on the library object.
  for (const auto& c : cases) Check(c.name, c.op, {{kAnalytics, c.method, false, c.args}});
}

// Each function here has a row in the analytics table where a filled name is forwarded, so it is
// the empty name alone that holds the call back.
TEST_F(CallsWorld, EmptyNamesSendNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"LogAdjustEvent", [] { Analytics::LogAdjustEvent(""); }},
      {"LogReYunEvent", [] { Analytics::LogReYunEvent(""); }},
      {"SetThinkTrackEvent",
       [] {
         // Properties are given on purpose: they do not get an event sent that has no name.
         Analytics::SetThinkTrackEvent("", {{"a", 1}});
       }},
      {"SetThinkTrackEvent text", [] { Analytics::SetThinkTrackEvent("", "{}"); }},
      {"SetThinkVistorID", [] { Analytics::SetThinkVistorID(""); }},
      {"SetThinkLoginID", [] { Analytics::SetThinkLoginID(""); }},
      {"UnsetThinkProperties", [] { Analytics::UnsetThinkProperties(""); }},
      {"SetThinkTimeTrackEvent", [] { Analytics::SetThinkTimeTrackEvent(""); }},
  };
  for (const auto& [name, op] : cases) Check(name, op, {});
}

// Answers getChannelName from a table, null for keys it does not know.
class ChannelTools : public bridge::java::JavaClassStandin {
 public:
  // GetChannelName makes a static call with the activity first and the key second, hence args[1].
  // The size is tested before that element is read.
  JavaValue InvokeStatic(const std::string& method, const JavaArgs& args) override {
    if (method == "getChannelName" && args.size() == 2 && args[1].AsString() == "CHANNEL_NAME")
      return std::string("huawei");
    // A default JavaValue is null, which is the answer for another key and for another method
    // alike.
    return {};
  }
};

TEST_F(CallsWorld, ChannelNameIsEmptyWhenJavaAnswersNull) {
  // The wrapper finds its Java class by name, so registering under kTools puts this table behind
  // GetChannelName.
  bridge::java::JavaEnv::Get().RegisterClass(kTools, std::make_shared<ChannelTools>());
  EXPECT_EQ(CommonUtils::GetChannelName("CHANNEL_NAME"), "huawei");
  // The null from Java becomes an empty string, so callers get text in either case.
  EXPECT_EQ(CommonUtils::GetChannelName("OTHER_KEY"), "");
}

TEST_F(CallsWorld, LocalToolsAnswerWithoutJava) {
  std::string opened;
  // The opener keeps the link in a local variable, so the test can read it and no mail program is
  // needed.
  CommonUtils::SetLinkOpener([&](const std::string& link) { opened = link; });
  // The expectations sit inside the operation so that the two device queries are logged too; the
  // empty log then covers all three functions.
  const auto calls = CallsOf([] {
    CommonUtils::SendEmail("a@b.cn", "Hello", "rollpaint");
    EXPECT_FALSE(CommonUtils::CheckAppleCameraPermission());
    EXPECT_FALSE(CommonUtils::IsIphoneXAboveDivice());
  });
  // The opener refers to the local variable opened, so it has to be removed before the test
  // returns; a later link would otherwise write to a variable that no longer exists.
  CommonUtils::SetLinkOpener(nullptr);
  EXPECT_TRUE(calls.empty());
  // The subject and body contain no characters that need escaping, so the expected link is the
  // plain parts joined together.
  EXPECT_EQ(opened, "mailto:a@b.cn?subject=Hello&body=rollpaint");
  // These run after the log was copied, so only their answers are checked: a fixed "CN", an empty
  // language and no tablet.
  EXPECT_EQ(CommonUtils::GetLacation(), "CN");
  EXPECT_EQ(CommonUtils::GetSystemLanguage(), "");
  EXPECT_FALSE(CommonUtils::IsPad());
}

}  // namespace
}  // namespace ads_test
