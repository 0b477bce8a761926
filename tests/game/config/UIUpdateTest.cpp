// The update panel on the shipped layout: the version comparison, the announcement fetched from
// a scripted CDN, the store and download paths through the activity and device-tool stand-ins,
// the mandatory form that cannot be dismissed, and pictures of both forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "bridge/standin/ActivityStandin.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "engine/ui/Text.h"
#include "game/app/UIMain.h"
#include "game/config/UIUpdate.h"
#include "game/config/configJson.h"
#include "game/config/globalData.h"
#include "support/EnvelopeServer.h"
#include "support/ScreenshotTest.h"
#include "support/World.h"

namespace {

using Json = nlohmann::json;
using testing_support::Rgba;

constexpr const char* kAnnouncement = "发现新版本！本次更新：\n1. 新增50个关卡\n2. 修复已知问题";

// The shipped interface with the update panel, the ad controller (store calls through the
// activity stand-in) and a CDN that answers "/update.json". The app's version is 1.1.1.
struct UpdateWorld : testing_support::World {
  configJson config;
  UIUpdate* update = nullptr;

  explicit UpdateWorld(int w = 1080, int h = 1920)
      : World(testing_support::WorldOptions()
                  .Screen(w, h)
                  .CaptureLog()
                  .ScriptedServer()
                  .Setting("versionName", "1.1.1")
                  .Ads()
                  .ShippedLayout({"updateUI"})
                  .Main()) {
    configJson::Use(&config);
    globalData::_nowResUrl = server->Url();
    server->Raw(
        "/update.json", 200,
        Json{{"state", "suc"}, {"update", kAnnouncement}, {"content", Json::object()}}.dump(),
        "application/json");
    update = Attach<UIUpdate>("updateUI");
    app.Step(kDt);
  }

  bool PanelShown(const std::string& name) { return Shown("updateUI/" + name); }
  int Places() const {
    return static_cast<int>(std::count(main->endPos.begin(), main->endPos.end(), "update"));
  }
  // Opens the panel as the game screen's set-up does and waits until the announcement's
  // request is over.
  void Open(const std::string& newest, const std::string& store = "") {
    config.apkver = newest;
    update->InitUpdate(store);
    EXPECT_TRUE(StepUntil([&] { return app.Routines().Count(update) == 0; }));
    app.Step(kDt);
  }
  std::vector<std::string> JavaArgs(const std::string& method) const {
    std::vector<std::string> out;
    for (const auto& call : JavaCalls(method))
      out.push_back(call.args.empty() ? "" : call.args.back().AsString());
    return out;
  }
};

TEST(UIUpdate, TheConfiguredVersionDecidesWhetherAndHowThePanelShows) {
  struct Case {
    const char* newest;
    const char* store;
    bool shown, closable;
  } cases[] = {
      {"1.1.2", "", true, true},
      {"1.2.0", "", true, true},
      {"2.0.0", "", true, false},
      {"2.0.5", "", true, false},
      {"1.0.9", "", false, true},
      {"1.1.1", "", false, true},
      {"0.9.9", "", false, true},
      {"1.1.1", "com.xiaomi.market", true, true},
      {"1.2", "", false, true},
      {"2.0.0.1", "", false, true},
      {"", "", false, true},
      {"1.x.5", "", false, true},
      {"1.x.5", "com.huawei.appmarket", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newest) + " / " + c.store);
    UpdateWorld w;
    w.Open(c.newest, c.store);
    EXPECT_EQ(w.Registered("updateUI"), c.shown);
    EXPECT_EQ(w.PanelShown("btnOk"), c.shown);
    EXPECT_EQ(w.PanelShown("btnClose"), c.shown && c.closable);
    EXPECT_EQ(w.PanelShown("btnNo"), c.shown && c.closable);
    EXPECT_EQ(w.PanelShown("mandatoryTip"), c.shown && !c.closable);
    EXPECT_EQ(w.Places(), c.shown ? 1 : 0);
  }
}

TEST(UIUpdate, TheAnnouncementComesFromTheCdnWithACacheBuster) {
  UpdateWorld w;
  w.Open("1.1.2");
  EXPECT_EQ(w.update->txtDesc->text, kAnnouncement);
  auto asked = w.server->Requests("/update.json");
  ASSERT_EQ(asked.size(), 1u);
  const std::string t = asked[0].params["t"];
  EXPECT_TRUE(std::regex_match(t, std::regex("[0-9]{17}"))) << t;
  EXPECT_EQ(w.update->txtVersion->text, "最新版本 V1.1.2");
}

// Without a usable announcement the panel still shows, with no text.
TEST(UIUpdate, NoUsableAnnouncementLeavesTheTextEmpty) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool logged;
  } cases[] = {
      {"server error", 503, "busy", true},
      {"not a success", 200, R"({"state":"fail","update":"旧的公告"})", false},
      {"unreadable", 200, R"({"state":"suc","update":)", false},
      {"update is no text", 200, R"({"state":"suc","update":{"a":1}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld w;
    w.server->Raw("/update.json", c.status, c.body, "application/json");
    w.Open("1.2.0");
    EXPECT_TRUE(w.Registered("updateUI"));
    EXPECT_EQ(w.update->txtDesc->text, "");
    EXPECT_EQ(w.log->Contains("Http获取远程参数请求失败"), c.logged) << w.log->Text();
  }
}

// The update button: the chosen store, else by the configuration's apkaddr the package download
// (fetched by the device tools), the default store, or nothing. The panel stays open.
TEST(UIUpdate, TheUpdateButtonGoesToTheStoreOrTheDownload) {
  struct Case {
    const char* store;
    int32_t apkaddr;
    std::vector<std::string> shops, downloads;
  } cases[] = {
      {"com.xiaomi.market", 0, {"com.xiaomi.market"}, {}},
      {"", 0, {}, {"https://dl.harlow-games.cn/rollpaint-1.2.0.apk"}},
      {"", 1, {""}, {}},
      {"", 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.store) + " " + std::to_string(c.apkaddr));
    UpdateWorld w;
    w.config.apkaddr = c.apkaddr;
    w.config.apkurl = "https://dl.harlow-games.cn/rollpaint-1.2.0.apk";
    std::vector<std::string> fetched;
    bridge::standin::CommonUtilsStandin::Current()->downloader = [&](const std::string& url) {
      fetched.push_back(url);
    };
    w.Open("1.2.0", c.store);
    w.Tap("btnOk");
    EXPECT_EQ(bridge::standin::ActivityObject::Current()->storesOpened, c.shops);
    EXPECT_EQ(w.JavaArgs("downloadApk"), c.downloads);
    EXPECT_EQ(w.JavaArgs("registerDownloadApk").size(), c.downloads.size());
    EXPECT_EQ(fetched, c.downloads);
    EXPECT_TRUE(w.Registered("updateUI"));
  }
}

TEST(UIUpdate, LaterAndCloseTakeThePanelAndItsPlaceAway) {
  for (const char* button : {"btnNo", "btnClose"}) {
    SCOPED_TRACE(button);
    UpdateWorld w;
    w.Open("1.1.2");
    ASSERT_EQ(w.Places(), 1);
    w.Tap(std::string("updateUI/") + button);
    EXPECT_FALSE(w.Registered("updateUI"));
    EXPECT_FALSE(w.update->GetObject().ActiveSelf());
    EXPECT_EQ(w.Places(), 0);
  }
}

// A newer major version: no way out of the panel. Taps anywhere else, the place list and the
// update button all leave it open and registered, so the game behind takes no swipes.
TEST(UIUpdate, AMandatoryUpdateCannotBeDismissed) {
  UpdateWorld w;
  w.config.apkaddr = 1;
  w.Open("2.0.0");
  ASSERT_TRUE(w.Registered("updateUI"));
  EXPECT_TRUE(w.update->mandatory);
  const float W = static_cast<float>(w.app.ScreenWidth()),
              H = static_cast<float>(w.app.ScreenHeight());
  for (engine::Vec2 px :
       {engine::Vec2{W * 0.05f, H * 0.05f}, engine::Vec2{W * 0.95f, H * 0.95f},
        w.PixelsOf("updateUI/btnClose"), w.PixelsOf("updateUI/btnNo"), w.PixelsOf("btnOk")})
    w.Tap(px);
  w.app.StepSeconds(2);
  EXPECT_TRUE(w.Registered("updateUI"));
  EXPECT_TRUE(w.update->GetObject().ActiveInHierarchy());
  EXPECT_EQ(w.Places(), 1);
  EXPECT_EQ(bridge::standin::ActivityObject::Current()->storesOpened,
            (std::vector<std::string>{""}));
}

class UpdateScreenshot : public testing_support::ScreenshotTest {};

TEST_F(UpdateScreenshot, BothFormsAreReadable) {
  constexpr int kW = 720, kH = 1280;
  for (const auto& [newest, file] :
       {std::pair{"1.2.0", "update_optional.png"}, std::pair{"2.0.0", "update_mandatory.png"}}) {
    SCOPED_TRACE(file);
    UpdateWorld w(kW, kH);
    w.Open(newest);
    w.app.StepSeconds(0.2f);
    auto png = w.Shoot(file);
    ASSERT_TRUE(png);
    auto count = [&](const std::string& name, auto pred) {
      return Count(*png, w.Box("updateUI/" + name), pred);
    };
    // The header's gradient runs from a light orange (#ffb347) to the buttons' orange.
    auto headerOrange = [](Rgba c) { return c.r > 200 && c.g > 60 && c.g < 190 && c.b < 120; };
    EXPECT_LT(png->At(8, 8).Luma(), 120) << "the screen behind is dimmed";
    EXPECT_GT(count("header", headerOrange), 10000);
    EXPECT_GT(count("title", White), 800);
    EXPECT_GT(count("txtDesc", Dark), 2000);
    EXPECT_GT(count("btnOk", Orange), Area(w.Box("btnOk")) / 2);
    if (std::string(newest) == "2.0.0")
      EXPECT_GT(count("mandatoryTip", [](Rgba c) { return c.r > 180 && c.g < 120; }), 300);
    else
      EXPECT_GT(count("btnNo", Dark), 200);
  }
}

}  // namespace
