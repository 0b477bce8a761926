// The login screen and the settings panel on the shipped layout and atlases, in a fresh App
// with the root object's services (request layer, network manager, both player records), the
// scripted WeChat stand-in and a scripted game server that also serves avatar pictures. Links
// are recorded instead of opened; pictures decode with SDL2_image.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/HeadlessPacer.h"
#include "engine/ImageDecoder.h"
#include "engine/LinkOpener.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/account/LoginUI.h"
#include "game/account/SelfSettingUI.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/NetworkScreens.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "support/EnvelopeServer.h"
#include "support/LogCapture.h"
#include "support/ShippedUi.h"
#include "support/TempDir.h"

namespace account_test {

using Json = nlohmann::json;
using bridge::standin::WechatStandin;

using GameServer = testing_support::EnvelopeServer;

struct AccountWorld {
  testing_support::TempDir dir;
  testing_support::LogCapture log;
  GameServer server;
  configJson config;
  engine::App app;
  engine::Object* ui = nullptr;
  UIMain* main = nullptr;
  TipsUI* tips = nullptr;
  LoginUI* login = nullptr;
  SelfSettingUI* setting = nullptr;
  NetworkManager* net = nullptr;
  UserDataStorage* record = nullptr;
  UserData* legacy = nullptr;
  WechatStandin* wechat = nullptr;
  std::vector<std::string> opened;
  engine::LinkOpener::Handler oldOpener;
  std::shared_ptr<engine::ImageDecoder> oldDecoder;

  explicit AccountWorld(int w = 1080, int h = 1920)
      : app(engine::AppOptions{dir.Path(), "", "", 3, w, h}) {
    oldOpener = engine::LinkOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    oldDecoder = engine::ImageDecoder::Install(std::make_shared<engine::sdl::SdlImageDecoder>());
    app.OverrideSetting("formalUrl", server.Url());
    testing_support::RegisterShippedAtlases(app);
    engine::Object* root = app.CreateObject("gameRoot");
    gameRoot& game = root->AddComponent<gameRoot>();
    root->AddComponent<XMLRoot>().screens = &game;
    root->AddComponent<CAnalytics>();
    net = &root->AddComponent<NetworkManager>();
    net->screens = &game.ReplyScreens();
    net->InitNetworkManager();
    configJson::Use(&config);
    root->AddComponent<CWebRequest>().screens = &game.ReplyScreens();
    root->AddComponent<DB>().initDB();
    record = &root->AddComponent<UserDataStorage>();
    legacy = UserData::inst;

    auto text = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui");
    std::string error;
    ui = engine::ui::BuildLayout(app, Json::parse(text.value_or("{}"), nullptr, false), nullptr,
                                 &error);
    EXPECT_TRUE(ui) << error;
    if (!ui) return;
    main = &ui->AddComponent<UIMain>();
    tips = &ui->FindChild("tipsUI")->AddComponent<TipsUI>();
    main->tipsUI = tips;
    ui->FindChild("uiTextHint")->AddComponent<UITextHint>();
    login = &ui->FindChild("loginUI")->AddComponent<LoginUI>();
    setting = &ui->FindChild("settingUI")->AddComponent<SelfSettingUI>();
    bridge::java::JavaEnv::Get();
    wechat = WechatStandin::Current();
    EXPECT_TRUE(wechat);
    app.Step(1.f / 60);
  }
  ~AccountWorld() {
    engine::LinkOpener::SetHandler(std::move(oldOpener));
    engine::ImageDecoder::Install(std::move(oldDecoder));
  }

  void Script(WechatStandin::Mode mode, float delay = 0.1f) {
    WechatStandin::Script s = wechat->GetScript();
    s.mode = mode;
    s.delaySeconds = delay;
    wechat->SetScript(s);
  }

  engine::ui::Canvas& Canvas() { return *engine::ui::Ui(app).canvas; }
  template <class T>
  T* Get(const std::string& name) {
    return engine::ui::FindElement<T>(*ui, name);
  }
  // An element by name, or "panel/name" for one below a panel (names repeat between panels).
  engine::Object* Element(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos) return engine::ui::FindElement(*ui, name);
    engine::Object* panel = engine::ui::FindElement(*ui, name.substr(0, slash));
    return panel ? engine::ui::FindElement(*panel, name.substr(slash + 1)) : nullptr;
  }
  bool Shown(const std::string& name) {
    engine::Object* o = Element(name);
    return o && o->ActiveInHierarchy();
  }

  engine::Vec2 PixelsOf(const std::string& name, engine::Vec2 at = {0.5f, 0.5f}) {
    engine::Object* obj = Element(name);
    EXPECT_TRUE(obj) << name;
    if (!obj) return {};
    engine::ui::Rect r = obj->GetComponent<engine::ui::RectTransform>()->WorldRect();
    return Canvas().CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
  }
  void Tap(engine::Vec2 px) {
    app.GetInput().FingerDown(0, px);
    app.Step(1.f / 60);
    app.GetInput().FingerUp(0, px);
    app.Step(1.f / 60);
  }
  void Tap(const std::string& name) { Tap(PixelsOf(name)); }

  // Steps frames until pred holds (a few seconds of real time at most).
  // dt: game seconds a frame; waits for replies use short frames, so that the loading view's game
  // time limits do not run out while a busy machine is still answering on loopback.
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 5, float dt = 1.f / 60) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    // While a request is out game time does not run ahead of real time, as in the game.
    engine::HeadlessPacer pacer(app);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pacer.Step(dt);
    }
    return true;
  }

  std::vector<Json> Calls(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [n, args] : CAnalytics::inst->calls)
      if (n == name) out.push_back(args);
    return out;
  }
  size_t JavaCalls(const std::string& method) const {
    return bridge::java::JavaEnv::Get().CallsOf(method).size();
  }
  bool InPlaces(const std::string& place) const {
    return std::find(main->endPos.begin(), main->endPos.end(), place) != main->endPos.end();
  }
  bool Registered(const std::string& panel) const {
    return std::find(main->curPanel.begin(), main->curPanel.end(), panel) != main->curPanel.end();
  }
};

}  // namespace account_test
