// The download queue: addresses, the cache by address, one retry at the end of the queue,
// callbacks in queue order, bundles; and the base interface resources with the atlas loader.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiContext.h"
#include "game/config/AtlasLoader.h"
#include "support/ConfigFixture.h"
#include "support/ScriptedServer.h"

namespace {

using testing_support::ConfigFixture;
using testing_support::kRefusedUrl;

// The CRC that PNG chunks carry, computed bit by bit without a table: start with all bits set,
// work with the reflected polynomial and invert at the end. Crc32("IEND") gives 0xae426082. The
// loop variable is unsigned so that bytes from 0x80 up are not sign-extended into the upper bits.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xffffffffu;
}

// Most significant byte first, as PNG stores its numbers, whatever the machine's own order: 16
// becomes 00 00 00 10.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length counts the data alone while the CRC covers type and data, so a chunk is 12 bytes
// longer than its data. An empty one such as IEND is 12 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A PNG of the given size whose chunks are well formed (the pixels do not matter here).
std::string Png(uint32_t w, uint32_t h) {
  // 4 + 4 + 5 = 13 bytes of header. The length 5 must be given because the literal contains zero
  // bytes; without it the string would end after two.
  std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
         Chunk("IDAT", std::string(64, '\x5a')) + Chunk("IEND", "");
}

// An atlas bundle as the packaged ones are: the manifest "ui/<name>.sa" naming the picture
// "<name>.png" beside it.
void WriteAtlas(const testing_support::TempDir& folder, const std::string& name,
                const std::string& png) {
  nlohmann::json manifest = {
      {"image", name + ".png"},
      {"filter", name.find("point") != std::string::npos ? "point" : "bilinear"},
      {"sprites",
       {{"Image1", {{"x", 0}, {"y", 0}, {"w", 8}, {"h", 8}}},
        {"Jigsaw1", {{"x", 8}, {"y", 0}, {"w", 8}, {"h", 8}}}}}};
  // A failed write records the failure but leaves only this helper; the calling test goes on
  // without the file.
  ASSERT_TRUE(engine::files::WriteAtomic(folder.File("ui/" + name + ".sa"), manifest.dump()));
  ASSERT_TRUE(engine::files::WriteAtomic(folder.File("ui/" + name + ".png"), png));
}

// Callbacks as they arrive: the parameter (a text) and the request.
struct Calls {
  // Keeps the request pointers themselves, so tests can compare them and tell a cached answer from
  // a second download.
  std::vector<std::pair<std::string, std::shared_ptr<const WWWRequest>>> got;
  WWWCallBack Callback() {
    // The callback holds a pointer to this object, which therefore has to outlive the requests
    // still queued.
    return [this](const std::shared_ptr<const WWWRequest>& www, const std::any& parm) {
      // any_cast needs the exact type and throws on a plain literal, which is why the tests wrap
      // their parameters in std::string.
      got.emplace_back(std::any_cast<std::string>(parm), www);
    };
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (const auto& [p, w] : got) out.push_back(p);
    return out;
  }
};

// A web server counting the downloads of each path; "/missing..." answers 404.
class CountingServer {
 public:
  CountingServer() {
    server_.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted before the 404 branch, so failed attempts show up in Hits too.
      ++hits_[req.path];
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (req.path.rfind("/missing", 0) == 0) {
        res.status = 404;
        return;
      }
      res.set_content("body of " + req.path, "application/octet-stream");
    });
    server_.Start();
  }
  // Stops serving before the state the handler writes goes away.
  ~CountingServer() { server_.Stop(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path that was not requested is added with 0, so asking about it is harmless.
    return hits_[path];
  }

 private:
  testing_support::ScriptedServer server_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

class ResourceQueueTest : public ConfigFixture {
 protected:
  bool StepUntilIdle() {
    // Both halves are needed: nothing being fetched and nothing waiting. A failed item put back at
    // the end of the queue still counts as waiting, so the retry is included in the wait.
    return StepUntil([&] { return !www->loading && www->wwwList.empty(); });
  }
  CountingServer web;
  // Destroyed after TearDown has ended the app, so the pointer held by its callbacks stays valid
  // while the app shuts down.
  Calls calls;
};

TEST_F(ResourceQueueTest, AddressesAndTypes) {
  // A web address passes through unchanged with either flag. For a relative one, true selects the
  // device's data folder and false the packaged resources.
  EXPECT_EQ(WWWRoot::FullAddress("http://cdn/a.json", false), "http://cdn/a.json");
  EXPECT_EQ(WWWRoot::FullAddress("https://cdn/a.json", true), "https://cdn/a.json");
  EXPECT_EQ(WWWRoot::FullAddress("pics/a.png", true), "file://" + dir.Path() + "/pics/a.png");
  EXPECT_EQ(WWWRoot::FullAddress("ui/uimain.ui", false),
            "file://" + app->PackagedDataPath() + "/ui/uimain.ui");
  // The type is what follows the first dot of the last path segment, in lower case and without the
  // query. So "a.b.XML" gives "b.xml", the dot in the folder "x.y" does not count, and ".png" in a
  // query does not hide "svg".
  const std::pair<const char*, const char*> types[] = {
      {"file:///d/ui/atlasmain_point.sa", "sa"}, {"http://h/x/game.JSON?t=1", "json"},
      {"http://h/x/a.b.XML", "b.xml"},           {"http://h/x.y/noext", ""},
      {"http://h/x/pic.svg?v=2&w=.png", "svg"},
  };
  for (const auto& [url, type] : types) EXPECT_EQ(WWWRoot::TypeOf(url), type) << url;
}

TEST_F(ResourceQueueTest, ACachedAddressCallsBackAtOnceWithoutWaitingForTheQueue) {
  const std::string url = web.Url("/a.json");
  www->LoadAsset(url, calls.Callback(), std::string("first"));
  ASSERT_TRUE(StepUntilIdle());
  ASSERT_EQ(calls.got.size(), 1u);
  ASSERT_FALSE(calls.got[0].second->Failed()) << calls.got[0].second->error;
  EXPECT_EQ(calls.got[0].second->text(), "body of /a.json");
  EXPECT_FALSE(calls.got[0].second->isBundle);

  // Another item keeps the queue busy; the cached address does not wait behind it.
  www->LoadAsset(web.Url("/other.json"), calls.Callback(), std::string("queued"));
  www->LoadAsset(url, calls.Callback(), std::string("again"));
  // No frame has run since the two calls, so "again" was answered inside LoadAsset while "queued"
  // still waits.
  ASSERT_EQ(calls.Order(), (std::vector<std::string>{"first", "again"}));
  EXPECT_EQ(calls.got[1].second, calls.got[0].second);
  EXPECT_EQ(web.Hits("/a.json"), 1);
  ASSERT_TRUE(StepUntilIdle());
}

TEST_F(ResourceQueueTest, TwoItemsForOneAddressDownloadItOnceAndCallBackInOrder) {
  const std::string url = web.Url("/b.json");
  www->LoadAsset(url, calls.Callback(), std::string("one"));
  // Queued before any frame has run, so the first item has no result yet and this cannot be the
  // immediate cache answer. Its turn comes after the download, and it then receives the same
  // request object.
  www->LoadAsset(url, calls.Callback(), std::string("two"));
  www->LoadAsset(web.Url("/c.json"), calls.Callback(), std::string("three"));
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(calls.Order(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(web.Hits("/b.json"), 1);
  EXPECT_EQ(calls.got[0].second, calls.got[1].second);
}

TEST_F(ResourceQueueTest, AnAddressThatFailsTwiceCallsBackOnceAfterTheOthers) {
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"refused", std::string(kRefusedUrl) + "/gone.json"},
      {"http404", web.Url("/missing.json")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below use fixed positions, so the calls of the round before have to go.
    calls.got.clear();
    www->LoadAsset(c.url, calls.Callback(), std::string("bad"));
    // The case name makes the address new in each round. A repeated one would be cached and
    // answered at once, and the order would prove nothing about the queue.
    www->LoadAsset(web.Url(std::string("/good-") + c.name + ".json"), calls.Callback(),
                   std::string("good"));
    ASSERT_TRUE(StepUntilIdle());
    // The failed item went to the end of the queue once, so the good one came first.
    ASSERT_EQ(calls.Order(), (std::vector<std::string>{"good", "bad"}));
    EXPECT_TRUE(calls.got[1].second->Failed());
    EXPECT_FALSE(calls.got[0].second->Failed());
    EXPECT_EQ(www->dictRes.count(c.url), 0u);  // failures are not cached
  }
  // One attempt and one retry. The refused address cannot be counted, as it does not reach this
  // server.
  EXPECT_EQ(web.Hits("/missing.json"), 2);
}

TEST_F(ResourceQueueTest, AKeyForcesANewDownloadOfACachedAddress) {
  const std::string url = web.Url("/d.json");
  www->LoadAsset(url, calls.Callback(), std::string("one"));
  ASSERT_TRUE(StepUntilIdle());
  // The key "v2" bypasses the cached result, so the count rises to 2. With no callback there is
  // nothing to answer, and the list of calls stays at one.
  www->LoadAsset(url, nullptr, std::string("warm"), "v2");  // no callback: queued, not answered
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(web.Hits("/d.json"), 2);
  EXPECT_EQ(calls.got.size(), 1u);
}

TEST_F(ResourceQueueTest, PackagedAndDeviceResourcesAreReadFromTheirFolders) {
  testing_support::TempDir packaged;
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/list.json"), R"({"a":1})"));
  // Restarting replaces the queue along with the app, so www has to be used after this line; the
  // data folder stays the same.
  StartApp(packaged.Path());
  ASSERT_TRUE(engine::files::WriteAtomic(dir.File("saved/note.json"), "device"));
  www->Load("ui/list.json", calls.Callback(), std::string("packaged"), false);
  www->Load("saved/note.json", calls.Callback(), std::string("device"), true);
  www->Load("ui/none.json", calls.Callback(), std::string("missing"), false);
  ASSERT_TRUE(StepUntilIdle());
  ASSERT_EQ(calls.Order(), (std::vector<std::string>{"packaged", "device", "missing"}));
  EXPECT_EQ(calls.got[0].second->text(), R"({"a":1})");
  EXPECT_EQ(calls.got[1].second->text(), "device");
  EXPECT_TRUE(calls.got[2].second->Failed());
  ASSERT_NE(www->Get("ui/list.json"), nullptr);
  EXPECT_EQ(www->Get("ui/list.json"), calls.got[0].second);
  // Get answers only for resources that loaded; a failed one looks the same as one not requested.
  EXPECT_EQ(www->Get("ui/none.json"), nullptr);
}

TEST_F(ResourceQueueTest, AnAddressThatLeavesItsFolderIsRefused) {
  // The file is written first so that the failure is not simply a missing target.
  ASSERT_TRUE(engine::files::WriteAtomic(dir.File("secret.json"), "secret"));
  // From the device folder's "gamedb" up to the folder holding secret.json.
  www->Load("gamedb/../secret.json", calls.Callback(), std::string("up"), true);
  ASSERT_TRUE(StepUntilIdle());
  ASSERT_EQ(calls.got.size(), 1u);
  EXPECT_TRUE(calls.got[0].second->Failed());
  EXPECT_TRUE(calls.got[0].second->text().empty());
}

TEST_F(ResourceQueueTest, ANameOfZeroOrNothingIsLoggedAndStillLoaded) {
  www->LoadAsset(web.Url("/0.json"), calls.Callback(), std::string("zero"));
  // Checked before any frame is stepped: the message is logged by the LoadAsset call itself. The
  // name is the part before the type, so "/0.json" counts as "0", and the load goes on regardless.
  EXPECT_TRUE(log.Contains("请不要加载名字是0或者空字符的资源,函数是:")) << log.Text();
  EXPECT_TRUE(log.Contains(",url:" + web.Url("/0.json")));
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(calls.got.size(), 1u);
}

TEST_F(ResourceQueueTest, BundlesThatCannotBeReadFailLikeADownload) {
  testing_support::TempDir packaged;
  const std::string png = Png(16, 8);
  WriteAtlas(packaged, "good", png);
  // Png gives 8 + 25 + 76 + 12 = 121 bytes, so dropping 9 leaves 3 bytes of the final chunk and
  // keeps the header and pixel chunks whole. Only a check that reaches the end of the file
  // notices.
  WriteAtlas(packaged, "cut", png.substr(0, png.size() - 9));
  // A readable manifest is not enough: the picture it names does not exist, and the bundle fails
  // as a whole.
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/nopng.sa"), R"({"image":"x.png"})"));
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/up.sa"), R"({"image":"../good.png"})"));
  // The list is not closed, so the file can be read but not parsed; ok.ui has the same member in
  // complete form.
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/bad.ui"), "{\"panels\":["));
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/ok.ui"), R"({"panels":[]})"));
  StartApp(packaged.Path());
  for (const char* name :
       {"ui/good.sa", "ui/cut.sa", "ui/nopng.sa", "ui/up.sa", "ui/bad.ui", "ui/ok.ui"})
    www->Load(name, calls.Callback(), std::string(name), false);
  ASSERT_TRUE(StepUntilIdle());
  // Looked up by name because failed items are retried at the end of the queue and arrive after
  // the good ones.
  std::map<std::string, std::shared_ptr<const WWWRequest>> by;
  for (const auto& [p, w] : calls.got) by[p] = w;
  ASSERT_EQ(by.size(), 6u);
  ASSERT_FALSE(by["ui/good.sa"]->Failed()) << by["ui/good.sa"]->error;
  ASSERT_TRUE(by["ui/good.sa"]->atlas);
  EXPECT_EQ(by["ui/good.sa"]->atlas->name, "good");
  EXPECT_NE(by["ui/good.sa"]->atlas->Find("Jigsaw1"), nullptr);
  EXPECT_TRUE(by["ui/good.sa"]->isBundle);
  EXPECT_NE(by["ui/cut.sa"]->error.find("truncated"), std::string::npos) << by["ui/cut.sa"]->error;
  EXPECT_TRUE(by["ui/nopng.sa"]->Failed());
  EXPECT_TRUE(by["ui/up.sa"]->Failed());
  EXPECT_TRUE(by["ui/bad.ui"]->Failed());
  EXPECT_FALSE(by["ui/ok.ui"]->Failed());
}

class BaseResourcesTest : public ConfigFixture {
 protected:
  // Starts the routine that loads the base interface resources and steps until it reports its end,
  // which it has to do even when some or all of them failed.
  void RunBase() {
    loader->InitXml();
    ASSERT_TRUE(StepUntil([&] { return loader->baseResLoaded; }));
  }
};

TEST_F(BaseResourcesTest, TheRoutineFinishesWhenAllThreeBaseResourcesFail) {
  testing_support::TempDir empty;
  // With an empty packaged folder each of the three resources fails, which shows that the routine
  // counts failures as finished instead of waiting for a success.
  StartApp(empty.Path());
  RunBase();
  EXPECT_TRUE(loader->loadList.empty());
  EXPECT_FALSE(loader->loadxmling);
  for (const char* key : {"atlasmain_bilinear", "atlasmain_point", "uimain"})
    EXPECT_TRUE(log.Contains(std::string("URL下载失败了") + key)) << key;
  EXPECT_EQ(loader->imgAssetBd, nullptr);
  EXPECT_EQ(loader->imgAssetBdPoint, nullptr);
  EXPECT_EQ(analytics->appStartSteps, (std::vector<std::string>{"load_main_scene"}));
}

TEST_F(BaseResourcesTest, TheAtlasesAreKeptAndTheInterfaceStaysCached) {
  testing_support::TempDir packaged;
  const std::string png = Png(16, 8);
  WriteAtlas(packaged, "atlasmain_bilinear", png);
  WriteAtlas(packaged, "atlasmain_point", png);
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/uimain.ui"), R"({"name":"UIMain"})"));
  StartApp(packaged.Path());
  // Added after StartApp, since the restart discards the old root object with its components.
  auto& atlases = app->Root().AddComponent<AtlasLoader>();

  // Before the bundles are in, a request gives nothing.
  int given = 0;
  atlases.RequestAtlas("atlasmain_point", [&](auto) { ++given; });
  // The callback is not run at all, as opposed to being run with null; the request is only logged.
  EXPECT_EQ(given, 0);
  EXPECT_TRUE(log.Contains("atlasmain_point - Atlas is not ready ."));

  RunBase();
  ASSERT_TRUE(loader->imgAssetBd);
  ASSERT_TRUE(loader->imgAssetBdPoint);
  EXPECT_EQ(loader->imgAssetBd->name, "atlasmain_bilinear");
  EXPECT_EQ(loader->imgAssetBdPoint->filter, "point");
  ASSERT_NE(www->Get("ui/uimain.ui"), nullptr);
  EXPECT_EQ(www->Get("ui/uimain.ui")->text(), R"({"name":"UIMain"})");
  EXPECT_FALSE(log.Contains("URL下载失败了"));

  std::shared_ptr<engine::ui::SpriteAtlas> got;
  atlases.RequestAtlas("atlasmain_point", [&](auto a) { got = a; });
  EXPECT_EQ(got, loader->imgAssetBdPoint);
  // The interface asks for the atlas through the engine's request event.
  EXPECT_EQ(engine::ui::Atlases().Get("atlasmain_point"), loader->imgAssetBdPoint);
  atlases.enabled = false;
  // Cleared first, so that the null below shows the disabled loader handed nothing over and is not
  // a leftover.
  got.reset();
  atlases.RequestAtlas("atlasmain_point", [&](auto a) { got = a; });
  EXPECT_EQ(got, nullptr);
}

TEST_F(BaseResourcesTest, ATruncatedAtlasPictureLeavesThatAtlasMissing) {
  testing_support::TempDir packaged;
  const std::string png = Png(16, 8);
  // The signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes end 7 bytes into the pixel
  // chunk, before any of its data.
  WriteAtlas(packaged, "atlasmain_bilinear", png.substr(0, 40));
  WriteAtlas(packaged, "atlasmain_point", png);
  ASSERT_TRUE(engine::files::WriteAtomic(packaged.File("ui/uimain.ui"), "{}"));
  StartApp(packaged.Path());
  auto& atlases = app->Root().AddComponent<AtlasLoader>();
  RunBase();
  EXPECT_EQ(loader->imgAssetBd, nullptr);
  // The resources fail one by one: the second atlas is kept although the first is missing.
  EXPECT_TRUE(loader->imgAssetBdPoint);
  EXPECT_TRUE(log.Contains("URL下载失败了atlasmain_bilinear"));
  EXPECT_FALSE(log.Contains("URL下载失败了atlasmain_point"));
  int given = 0;
  atlases.RequestAtlas("atlasmain_bilinear", [&](auto) { ++given; });
  EXPECT_EQ(given, 0);
  EXPECT_TRUE(log.Contains("atlasmain_bilinear - Atlas is not ready ."));
}

TEST_F(BaseResourcesTest, TheShippedBundlesLoadWithTheSpritesThePanelsName) {
  // Uses the app from SetUp, which reads the packaged resources that ship with the game and not a
  // temporary folder, so a sprite renamed there is caught here.
  auto& atlases = app->Root().AddComponent<AtlasLoader>();
  RunBase();
  EXPECT_FALSE(log.Contains("URL下载失败了")) << log.Text();
  ASSERT_TRUE(loader->imgAssetBd);
  ASSERT_TRUE(loader->imgAssetBdPoint);
  EXPECT_EQ(loader->imgAssetBd->filter, "bilinear");
  EXPECT_EQ(loader->imgAssetBdPoint->filter, "point");
  for (const char* sprite : {"Image1", "Image2", "Image3", "Jigsaw1", "Jigsaw2", "Jigsaw3"})
    EXPECT_NE(loader->imgAssetBd->Find(sprite), nullptr) << sprite;
  ASSERT_NE(www->Get("ui/uimain.ui"), nullptr);
  EXPECT_FALSE(www->Get("ui/uimain.ui")->Failed());
  std::shared_ptr<engine::ui::SpriteAtlas> got;
  atlases.RequestAtlas("atlasmain_bilinear", [&](auto a) { got = a; });
  EXPECT_EQ(got, loader->imgAssetBd);
}

}  // namespace
