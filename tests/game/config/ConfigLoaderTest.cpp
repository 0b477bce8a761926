// The configuration loader against a scripted CDN: the fetch, the server clock, the cached copy,
// the error dialog, the channel entry, the stored login time, the copies and the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>

#include "game/config/globalData.h"
#include "game/util/Fun.h"
#include "support/ConfigFixture.h"
#include "support/ScriptedServer.h"

namespace {

using testing_support::ConfigFixture;
using testing_support::kRefusedUrl;
using testing_support::ShippedDocument;
using ojson = nlohmann::ordered_json;

constexpr const char* kHttpDate = "Tue, 22 Dec 2026 23:06:33 GMT";

// A CDN that answers every path with one document.
class ScriptedCdn {
 public:
  // The handler runs on a server thread while the test steps the app, so it touches the reply, the
  // counter and the last target only under the mutex. One handler for ".*" means a wrong path
  // still gets a document; tests that care about the path have to look at LastTarget.
  ScriptedCdn() {
    server_.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_;
      // The target keeps the query string, which the path alone would drop; the check for "?t="
      // depends on it.
      lastTarget_ = req.target;
      for (const auto& [k, v] : headers_) res.set_header(k, v);
      res.set_content(body_, "application/json;charset=utf-8");
    });
    server_.Start();
  }
  // Stops serving before the state the handler writes goes away.
  ~ScriptedCdn() { server_.Stop(); }
  // Replaces body and headers under one lock, so a reply cannot pair an old body with new headers.
  // Leaving out the second argument sends the fixed Date header; an empty map sends none, which is
  // how the case without server time is made.
  void Serve(std::string body, std::map<std::string, std::string> headers = {{"Date", kHttpDate}}) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
    headers_ = std::move(headers);
  }
  std::string Url(const std::string& path = "") const { return server_.Url(path); }
  int Hits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
  }
  std::string LastTarget() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastTarget_;
  }

 private:
  testing_support::ScriptedServer server_;
  std::mutex mutex_;
  std::string body_;
  std::map<std::string, std::string> headers_;
  int hits_ = 0;
  std::string lastTarget_;
};

// Builds the smallest good document and lays the given members over it. A member with the same
// name replaces the whole default, without merging: passing "pkg" drops pkgver as well unless it
// is given again. Doc({}) adds nothing and yields just "state" and an empty package list.
std::string Doc(const ojson& members) {
  ojson doc = {{"state", "suc"}, {"pkg", {{"pkgver", 1}, {"pkgdatas", ojson::array()}}}};
  for (const auto& [k, v] : members.items()) doc[k] = v;
  return doc.dump();
}

// Points the loader at the scripted CDN once the app exists, because the address is an override
// held by that app. StartApp builds a new app and the override goes with the old one, so a test
// that restarts has to call PointCdnAt again before its load.
class ConfigLoaderTest : public ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    PointCdnAt(cdn.Url());
  }
  // Lives until after TearDown has destroyed the app, so the server is still there while the app
  // shuts down.
  ScriptedCdn cdn;
};

TEST_F(ConfigLoaderTest, AGoodDocumentIsTakenCachedAndHandedOverInOrder) {
  cdn.Serve(ShippedDocument());
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(cdn.LastTarget(), "/zh_android/game.json?t=");
  EXPECT_EQ(CFunc::PPGetString("lan_sys"), "zh_android");
  EXPECT_EQ(configJson::lan_sys, "zh_android");
  EXPECT_EQ(globalData::resUrl(), cdn.Url("/zh_android"));
  ASSERT_TRUE(loader->config);
  EXPECT_EQ(configJson::inst, loader->config.get());
  EXPECT_FALSE(loader->loaderror);
  EXPECT_EQ(analytics->appStartSteps,
            (std::vector<std::string>{"load_resource", "load_game_json", "load_cdn_pkg"}));
  EXPECT_TRUE(LoadErrors().empty());
  // The legacy store and the player object are up.
  ASSERT_NE(UserData::inst, nullptr);
  ASSERT_TRUE(game->HeroPlayer);

  // The cached copy is the whole record as the document gave it (before the channel entry),
  // scrambled.
  const std::string raw = engine::files::ReadAll(CachePath()).value_or("");
  // The plain document contains "suc" in quotes; its absence from the file's bytes shows that the
  // copy was scrambled.
  EXPECT_EQ(raw.find("\"suc\""), std::string::npos);
  auto cached = configJson::Parse(tbl_db::read("zh_android"));
  ASSERT_TRUE(cached);
  // Compared with a fresh parse and not with loader->config, which by now has the values of
  // channel entry "0" written over its own.
  EXPECT_EQ(cached->ToJson(), configJson::Parse(ShippedDocument())->ToJson());
  EXPECT_EQ(loader->config->apkver, "1.0.4");  // entry "0" of the shipped document

  // Copies and the package index.
  const configJson& c = *loader->config;
  EXPECT_EQ(loader->freeChannel, c.freeChannel);
  EXPECT_EQ(loader->ecpmConmparedValues, c.ecpmComparedValues);
  EXPECT_EQ(loader->attributionCodes, c.attributionCode);
  EXPECT_EQ(loader->channelList, c.channelList);
  EXPECT_EQ(loader->click_throughRate, c.click_throughRate);
  EXPECT_EQ(loader->continuousNum, c.continuousNum);
  EXPECT_EQ(loader->clickThinkEvents, c.clickThinkEvents);
  EXPECT_EQ(loader->ecpmThinkEvents, c.ecpmThinkEvents);
  // Equal sizes together with a lookup of each package by name show that no two packages share a
  // name and none was left out.
  ASSERT_EQ(loader->pkgDict.size(), c.pkg.pkgdatas.size());
  for (const PkgData& d : c.pkg.pkgdatas) EXPECT_EQ(loader->pkgDict.at(d.n), d);
}

TEST_F(ConfigLoaderTest, TheServerClockComesFromTheDateHeaderUnlessTheAddressIsOnTheLan) {
  struct Case {
    const char* name;
    std::string base;
    std::map<std::string, std::string> headers;
    int type;
  };
  const Case cases[] = {
      {"Date header", cdn.Url(), {{"Date", kHttpDate}}, 1},
      {"no Date header", cdn.Url(), {}, 0},
      {"LAN test address", cdn.Url("/192.168.1.20"), {{"Date", kHttpDate}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartApp();
    PointCdnAt(c.base);
    cdn.Serve(Doc({}), c.headers);
    app->StepSeconds(3);  // the reply comes a while after the loader was made
    RunLoad();
    ASSERT_TRUE(HandedOver());
    EXPECT_EQ(clock->TimeType(), c.type);
    // Set in all three cases: the flag says that a reference time was chosen, not that it came
    // from the server. TimeType tells the two apart.
    EXPECT_TRUE(clock->servertimegeted);
    const auto expected = c.type == 1 ? CFunc::ObjToDateTime(std::string(kHttpDate)) : now;
    EXPECT_EQ(loader->serverTime, expected);
    EXPECT_EQ(clock->_serverBeginDatetime, expected);
    // The game's clock runs on from the reference.
    EXPECT_EQ(Fun::GetServerDate(), expected);
  }
}

TEST_F(ConfigLoaderTest, AFailedFetchLeavesTheGameClockOnTheDeviceClock) {
  PointCdnAt(kRefusedUrl);
  app->StepSeconds(30);
  const auto before = now;
  now += std::chrono::seconds(30);  // the device clock moved on with the game time
  RunLoad();
  ASSERT_TRUE(Refused());
  // A clock still counting from an unmoved reference would be about 30 s off. The second of
  // tolerance covers the frames stepped while the request failed, which advance game time but
  // leave the pinned device clock where it is.
  const auto drift = Fun::GetServerDate() - now;
  EXPECT_LT(std::chrono::abs(drift), std::chrono::seconds(1)) << "the game clock lags";
  EXPECT_GT(Fun::GetServerDate(), before);
}

// Follows one load through failure and recovery: nothing is configured, cached or handed over
// after the refused request, exactly one error event is sent, and the dialog's own retry then
// completes the start-up without a new app.
TEST_F(ConfigLoaderTest, AFirstStartWithoutNetworkEndsInTheErrorDialogAndARetryFetchesAgain) {
  PointCdnAt(kRefusedUrl);
  RunLoad();
  EXPECT_TRUE(loader->loaderror);
  EXPECT_FALSE(HandedOver());
  EXPECT_EQ(loader->config, nullptr);
  EXPECT_EQ(UserData::inst, nullptr);  // the legacy store waits for the configuration
  ASSERT_EQ(LoadErrors().size(), 1u);
  EXPECT_EQ(LoadErrors()[0]["stype"], "load_game_json");
  EXPECT_TRUE(log.Contains("Http获取远程参数请求失败2"));
  EXPECT_FALSE(engine::files::Exists(CachePath()));
  // The dialog offers "重试".
  EXPECT_EQ(netErr->errorType, 1);
  EXPECT_TRUE(netErr->GetObject().ActiveSelf());

  // The network is back; the dialog's retry starts the load again.
  PointCdnAt(cdn.Url());
  cdn.Serve(ShippedDocument());
  // Calls the button's handler directly. It hides the dialog and starts the load at once, so both
  // effects can be checked before another frame is stepped.
  netErr->onbtnRetry(&netErr->GetObject());
  EXPECT_FALSE(netErr->GetObject().ActiveSelf());
  EXPECT_EQ(loader->errornum, 1);
  ASSERT_TRUE(StepUntil([&] { return HandedOver(); }));
  EXPECT_FALSE(loader->loaderror);
  // The first attempt went to the refused port and did not reach this server, so a single hit
  // means the retry fetched once.
  EXPECT_EQ(cdn.Hits(), 1);
  EXPECT_TRUE(engine::files::Exists(CachePath()));
}

TEST_F(ConfigLoaderTest, ALaterStartWithoutNetworkUsesTheCachedCopyOfTheLastGoodStart) {
  cdn.Serve(Doc({{"apkurl", "from-the-cdn"}, {"ver", 3}}));
  RunLoad();
  ASSERT_TRUE(HandedOver());

  // The new app shares only the data folder with the first run, so "from-the-cdn" and version 3
  // can have come only from the copy on disk.
  StartApp();
  PointCdnAt(kRefusedUrl);
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_FALSE(Refused());
  ASSERT_TRUE(loader->config);
  EXPECT_EQ(loader->config->apkurl, "from-the-cdn");
  EXPECT_EQ(loader->config->ver, 3);
  // A copy is not logged as a document error.
  EXPECT_FALSE(log.Contains("CdnConfig error"));
}

TEST_F(ConfigLoaderTest, ACachedCopyBelowTheLowestVersionIsRefusedAndKept) {
  struct Case {
    int ver;
    bool taken;
  };
  // The lowest accepted version is 1: 0 and -1 end in the dialog, 1 and 7 are taken. PlantCache
  // overwrites the copy of the round before, so the rounds do not influence each other.
  for (const Case& c : {Case{0, false}, Case{-1, false}, Case{1, true}, Case{7, true}}) {
    SCOPED_TRACE(c.ver);
    StartApp();
    PointCdnAt(kRefusedUrl);
    PlantCache(Doc({{"ver", c.ver}}));
    RunLoad();
    EXPECT_EQ(HandedOver(), c.taken);
    EXPECT_EQ(Refused(), !c.taken);
    // A refused copy stays on disk; refusing it must not delete it.
    EXPECT_TRUE(engine::files::Exists(CachePath()));
  }
}

TEST_F(ConfigLoaderTest, FetchedBodiesThatCannotBeUsedFallBackToTheCachedCopyOrTheDialog) {
  struct Case {
    const char* name;
    std::string body;
    const char* logged;
  };
  // The first two bodies lack "suc" and are turned away by a plain text check, logged as a failed
  // request. The others contain it, get as far as the parser and fail there with the other
  // message. Cutting Doc({}) to 20 characters leaves {"state":"suc","pkg" which still passes the
  // text check but is not complete JSON.
  const Case cases[] = {
      {"no \"suc\"", R"({"state":"fail"})", "Http获取远程参数请求失败"},
      {"an error page", "<html>502 Bad Gateway</html>", "Http获取远程参数请求失败"},
      {"not JSON", R"(<html>"suc"</html>)", "CdnConfig error"},
      {"cut short", Doc({}).substr(0, 20), "CdnConfig error"},
      {"wrong shape", R"(["suc"])", "CdnConfig error"},
      {"a list where text is expected", Doc({{"apkurl", ojson::array({"suc"})}}),
       "CdnConfig error"},
      {"text where a number is expected", Doc({{"ver", "one"}}), "CdnConfig error"},
  };
  for (bool withCache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withCache ? ", cached copy" : ", no copy"));
      std::error_code ec;
      // Removes the copy an earlier round left behind, which would otherwise rescue the rounds
      // without one. The error_code form keeps a file that does not exist from throwing.
      std::filesystem::remove(CachePath(), ec);
      StartApp();
      PointCdnAt(cdn.Url());
      if (withCache) PlantCache(Doc({{"apkurl", "cached"}}));
      cdn.Serve(c.body);
      // The fixture's log spans all the rounds, so a message from an earlier case could satisfy
      // this one; each round therefore gets its own capture.
      testing_support::LogCapture captured;
      RunLoad();
      EXPECT_TRUE(captured.Contains(c.logged)) << captured.Text();
      EXPECT_EQ(HandedOver(), withCache);
      EXPECT_EQ(Refused(), !withCache);
      if (withCache) {
        ASSERT_TRUE(loader->config);
        EXPECT_EQ(loader->config->apkurl, "cached");
      }
    }
  }
}

TEST_F(ConfigLoaderTest, ANumberWhereTextIsExpectedIsReadAsItsText) {
  cdn.Serve(Doc({{"apkver", 105}, {"cdnUrl", ""}, {"freeChannel", ojson::array({"Organic", 3})}}));
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(loader->config->apkver, "105");
  EXPECT_EQ(loader->freeChannel, (std::vector<std::string>{"Organic", "3"}));
}

TEST_F(ConfigLoaderTest, ARecordWhoseStateIsNotSucIsUsedButNotCached) {
  // The "suc" in apkver gets the body past the text check although the state is "review". That
  // separates the two decisions: the raw text decides whether the body is parsed, the parsed state
  // whether it is cached.
  cdn.Serve(R"({"state":"review","apkver":"suc"})");
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(loader->config->state, "review");
  EXPECT_FALSE(engine::files::Exists(CachePath()));
}

TEST_F(ConfigLoaderTest, ACachedCopyThatCannotBeWrittenIsLoggedAndTheLoadStillCounts) {
  // The store's folder is a plain file: nothing can be written below it.
  std::filesystem::remove_all(dir.File("gamedb"));
  ASSERT_TRUE(engine::files::WriteAtomic(dir.File("gamedb"), "not a folder"));
  cdn.Serve(Doc({}));
  RunLoad();
  EXPECT_TRUE(HandedOver());
  // Caching is a side step: the fetched record is already in memory, so a failed write costs only
  // the fallback for a later start.
  EXPECT_FALSE(loader->loaderror);
  EXPECT_TRUE(log.Contains("缓存远程参数失败"));
}

TEST_F(ConfigLoaderTest, ACachedCopyOfRandomBytesEndsInTheDialogAndIsKept) {
  PointCdnAt(kRefusedUrl);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 gen(7);
  std::string bytes(4096, '\0');
  for (char& b : bytes) b = static_cast<char>(gen());
  // Once as raw bytes, once with the marker inside so that the reader itself is tried.
  for (const std::string& junk : {bytes, bytes.substr(0, 100) + "\"suc\"" + bytes.substr(100)}) {
    StartApp();
    PointCdnAt(kRefusedUrl);
    ASSERT_TRUE(engine::files::WriteAtomic(CachePath(), junk));
    RunLoad();
    EXPECT_TRUE(Refused());
    EXPECT_FALSE(HandedOver());
    // Byte for byte the same file: the loader neither deleted the unreadable copy nor wrote over
    // it.
    EXPECT_EQ(engine::files::ReadAll(CachePath()).value_or(""), junk);
  }
  // This text is scrambled properly and holds the marker, so it reads back intact and the failure
  // has to come from parsing it as a document.
  PlantCache("\"suc\" is not a document");
  StartApp();
  PointCdnAt(kRefusedUrl);
  RunLoad();
  EXPECT_TRUE(Refused());
}

TEST_F(ConfigLoaderTest, TheChannelEntryOrElseEntryZeroOverwritesTheUpdateKeys) {
  // The build's channel is "official".
  struct Case {
    const char* name;
    ojson channels;
    const char* apkver;
    int apkvercode;
    const char* apkurl;
  };
  // An entry overwrites only the keys it names: in the first case apkurl stays "top", and entry
  // "0" is not merged in beside the build's own entry. In the second, apkvercode stays 5 because
  // entry "0" does not give it. With no matching entry the top-level values stand.
  const Case cases[] = {
      {"own entry",
       {{"official", {{"apkver", "2.0"}, {"apkvercode", 200}}}, {"0", {{"apkver", "0.9"}}}},
       "2.0",
       200,
       "top"},
      {"entry 0 for every other channel",
       {{"huawei", {{"apkver", "2.0"}}}, {"0", {{"apkver", "0.9"}, {"apkurl", "http://x/a.apk"}}}},
       "0.9",
       5,
       "http://x/a.apk"},
      {"numbers and text read leniently",
       {{"0", {{"apkver", 3}, {"apkvercode", "77"}, {"ad_version", "x"}}}},
       "3",
       77,
       "top"},
      {"neither own entry nor 0", {{"huawei", {{"apkver", "2.0"}}}}, "1.0", 5, "top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartApp();
    PointCdnAt(cdn.Url());
    cdn.Serve(Doc({{"apk_channel", c.channels},
                   {"apkver", "1.0"},
                   {"apkvercode", 5},
                   {"apkurl", "top"},
                   {"ad_version", 9}}));
    RunLoad();
    ASSERT_TRUE(HandedOver());
    const configJson& cfg = *loader->config;
    EXPECT_EQ(cfg.apkver, c.apkver);
    EXPECT_EQ(cfg.apkvercode, c.apkvercode);
    EXPECT_EQ(cfg.apkurl, c.apkurl);
    // The unreadable "x" becomes 0 instead of leaving the top-level 9 in place, so leniency here
    // does not mean keeping the old value.
    if (std::string(c.name) == "numbers and text read leniently") EXPECT_EQ(cfg.ad_version, 0);
    // The first user property the load reports is the package's channel.
    const auto props = world->JavaCalls("setThinkingDataUserProperty");
    ASSERT_FALSE(props.empty());
    EXPECT_EQ(nlohmann::json::parse(props.front().args.at(0).AsString()),
              (nlohmann::json{{"channel2", "official"}}));
  }
}

TEST_F(ConfigLoaderTest, TheLoginTimeIsStoredOnTheFirstLoadOnlyAndNeedsChannelEntries) {
  cdn.Serve(Doc({}));  // no channel entries: nothing is stored
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(CFunc::PPGetString("CN_LoginTime"), "");

  const ojson channels = {{"0", {{"apkver", "1"}}}};
  StartApp();
  PointCdnAt(cdn.Url());
  cdn.Serve(Doc({{"apk_channel", channels}}), {{"Date", "Tue, 22 Dec 2026 23:06:33 GMT"}});
  RunLoad();
  const std::string first = CFunc::PPGetString("CN_LoginTime");
  // The stored time is the server's, taken from the Date header, and not the pinned device time.
  EXPECT_EQ(first, CFunc::DateTime2Str(CFunc::ObjToDateTime(std::string(kHttpDate))));

  StartApp();
  PointCdnAt(cdn.Url());
  // The header is now later than the first one, so an unchanged value shows that a stored login
  // time is not overwritten.
  cdn.Serve(Doc({{"apk_channel", channels}}), {{"Date", "Thu, 24 Dec 2026 08:00:00 GMT"}});
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(CFunc::PPGetString("CN_LoginTime"), first);
}

TEST_F(ConfigLoaderTest, AddressesFromTheRecordReplaceTheResourceAndWebAddressesOnly) {
  app->OverrideSetting("formalUrl", "http://game.example");
  cdn.Serve(Doc({{"cdnUrl", "http://cdn2.example"}, {"webUrl", "http://web.example"}}));
  RunLoad();
  ASSERT_TRUE(HandedOver());
  // The language folder is appended to the record's address just as it is to the configured one.
  EXPECT_EQ(globalData::resUrl(), "http://cdn2.example/zh_android");
  EXPECT_EQ(globalData::webUrl(), "http://web.example");
  EXPECT_EQ(globalData::formalUrl(), "http://game.example");
}

TEST_F(ConfigLoaderTest, ADocumentWithoutPackagesFinishesWithAnEmptyIndex) {
  // Written out by hand because Doc would add an empty package list; here "pkg" or its list is
  // really absent.
  for (const char* body : {R"({"state":"suc"})", R"({"state":"suc","pkg":{"pkgver":1}})"}) {
    SCOPED_TRACE(body);
    StartApp();
    PointCdnAt(cdn.Url());
    cdn.Serve(body);
    RunLoad();
    ASSERT_TRUE(HandedOver());
    EXPECT_TRUE(loader->pkgDict.empty());
  }
}

TEST_F(ConfigLoaderTest, ASecondLoadStartedDuringAFetchHandsOverOnce) {
  cdn.Serve(Doc({}));
  loader->LoadCdnVer();
  loader->LoadCdnVer();
  ASSERT_TRUE(StepUntil([&] { return HandedOver(); }));
  // Gives a second hand-over time to happen, since the wait above ends at the first one.
  app->StepSeconds(1);
  EXPECT_EQ(StartSteps("load_cdn_pkg"), 1);
  // Copies appended by two loads would double the list, 10 names in place of the 5 defaults.
  EXPECT_EQ(loader->freeChannel.size(), configJson().freeChannel.size());
}

}  // namespace
