// The game screen and the level select on the shipped layout and atlases, in a fresh App with
// the root object's services (request layer, network manager, both player records, level
// manager, maze), the panels the screen opens, and a scripted game server. Components are
// attached the way the start-up attaches them; InitGameUI is left to each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/HeadlessPacer.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/account/AuditVerification.h"
#include "game/account/SelfSettingUI.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/NetworkScreens.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/UIUpdate.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/LevelSelectUI.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"
#include "game/maze/MazeSolver.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"
#include "game/util/CFunc.h"
#include "support/EnvelopeServer.h"
#include "support/LogCapture.h"
#include "support/ShippedUi.h"
#include "support/TempDir.h"

namespace level_test {

using Json = nlohmann::json;
constexpr float kDt = 1.f / 60;

using GameServer = testing_support::EnvelopeServer;

struct LevelWorld {
  testing_support::TempDir dir;
  testing_support::LogCapture log;
  GameServer server;
  configJson config;
  engine::App app;
  engine::Object* ui = nullptr;
  UIMain* main = nullptr;
  TipsUI* tips = nullptr;
  GameUI* game = nullptr;
  LevelSelectUI* select = nullptr;
  NetworkManager* net = nullptr;
  UserDataStorage* record = nullptr;
  LevelManager* levels = nullptr;
  MazeGameManager* maze = nullptr;
  RedEnvelopeUI* packet = nullptr;
  PiggyBankUI* piggy = nullptr;
  DailyUI* daily = nullptr;
  AuditVerification* audit = nullptr;
  UIUpdate* update = nullptr;

  explicit LevelWorld(int w = 1080, int h = 1920)
      : app(engine::AppOptions{
            .persistentDir = dir.Path(), .seed = 7, .screenWidth = w, .screenHeight = h}) {
    app.OverrideSetting("formalUrl", server.Url());
    testing_support::RegisterShippedAtlases(app);
    engine::Object* rootObj = app.CreateObject("gameRoot");
    gameRoot& root = rootObj->AddComponent<gameRoot>();
    // The services are made here, one by one, instead of by the root's own start.
    root.MarkStarted();
    rootObj->AddComponent<XMLRoot>().screens = &root;
    rootObj->AddComponent<CAnalytics>();
    net = &rootObj->AddComponent<NetworkManager>();
    net->screens = &root.ReplyScreens();
    net->InitNetworkManager();
    configJson::Use(&config);
    config.apkautoupdate = 0;  // the update check has a test of its own
    rootObj->AddComponent<CWebRequest>().screens = &root.ReplyScreens();
    rootObj->AddComponent<DB>().initDB();
    record = &rootObj->AddComponent<UserDataStorage>();
    root.userData = record;
    levels = &rootObj->AddComponent<LevelManager>();
    root.levelManager = levels;
    root.musicManager = &rootObj->AddComponent<MusicManager>();
    maze = &CreateMazeScene(app);
    root.mazeGame = maze;

    auto text = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui");
    std::string error;
    ui = engine::ui::BuildLayout(app, Json::parse(text.value_or("{}"), nullptr, false), nullptr,
                                 &error);
    EXPECT_TRUE(ui) << error;
    if (!ui) return;
    main = &ui->AddComponent<UIMain>();
    // Loading is over by the time the game screen comes up.
    if (engine::Object* loading = ui->FindChild("uiLoading")) loading->SetActive(false);
    tips = &ui->FindChild("tipsUI")->AddComponent<TipsUI>();
    main->tipsUI = tips;
    ui->FindChild("uiTextHint")->AddComponent<UITextHint>();
    ui->FindChild("settingUI")->AddComponent<SelfSettingUI>();
    engine::Object* gameObj = ui->FindChild("gameUI");
    EXPECT_TRUE(gameObj);
    if (!gameObj) return;
    game = &gameObj->AddComponent<GameUI>();
    select = &gameObj->FindDescendant("levelSelectUI")->AddComponent<LevelSelectUI>();
    // The panels the screen opens (their own layouts come with their screens).
    auto panel = [this](const char* name) {
      engine::Object* o = ui->FindChild(name);
      return o ? o : app.CreateObject(name, ui);
    };
    packet = &panel("packetUI")->AddComponent<RedEnvelopeUI>();
    piggy = &panel("piggyUI")->AddComponent<PiggyBankUI>();
    panel("purseUI")->AddComponent<MyPurseUI>();
    panel("taskUI")->AddComponent<TaskUI>();
    daily = &panel("dailyUI")->AddComponent<DailyUI>();
    audit = &panel("AuditVerificationUI")->AddComponent<AuditVerification>();
    update = &panel("updateUI")->AddComponent<UIUpdate>();
    bridge::java::JavaEnv::Get();
    app.Step(kDt);
  }

  // The player leaves the red packet (its own buttons come with the packet's screen).
  void ClosePacket() {
    packet->GetObject().SetActive(false);
    main->RemovePanel("packetUI");
  }

  // The server clock reads this local date-time now.
  void SetServerTime(const std::string& local) {
    XMLRoot::inst->serverTime = CFunc::ObjToDateTime(local);
    XMLRoot::inst->startTime = app.Time();
  }

  engine::ui::Canvas& Canvas() { return *engine::ui::Ui(app).canvas; }
  // An element by name, or "parent/name" for one below another element (names repeat between
  // the in-level part and the level select).
  engine::Object* Element(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos) return engine::ui::FindElement(*ui, name);
    engine::Object* panel = Element(name.substr(0, slash));
    return panel ? engine::ui::FindElement(*panel, name.substr(slash + 1)) : nullptr;
  }
  template <class T>
  T* Get(const std::string& name) {
    engine::Object* o = Element(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool Shown(const std::string& name) {
    engine::Object* o = Element(name);
    return o && o->ActiveInHierarchy();
  }
  engine::ui::Rect CanvasRect(const std::string& name) {
    engine::Object* obj = Element(name);
    EXPECT_TRUE(obj) << name;
    auto* rt = obj ? obj->GetComponent<engine::ui::RectTransform>() : nullptr;
    return rt ? rt->WorldRect() : engine::ui::Rect{};
  }
  engine::Vec2 PixelsOf(const std::string& name, engine::Vec2 at = {0.5f, 0.5f}) {
    engine::ui::Rect r = CanvasRect(name);
    return Canvas().CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
  }
  void Tap(engine::Vec2 px) {
    app.GetInput().FingerDown(0, px);
    app.Step(kDt);
    app.GetInput().FingerUp(0, px);
    app.Step(kDt);
  }
  void Tap(const std::string& name) { Tap(PixelsOf(name)); }

  // Steps frames until pred holds (a few seconds of real time at most).
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    // While a request is out game time does not run ahead of real time, as in the game.
    engine::HeadlessPacer pacer(app);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pacer.Step(kDt);
    }
    return true;
  }

  // A one-finger swipe in a direction, past the board's threshold.
  void Swipe(Dir dir) {
    const engine::Vec2 from{app.ScreenWidth() * 0.5f, app.ScreenHeight() * 0.5f};
    const GridStep step = DirStep(dir);
    // Screen y grows upwards while rows grow downwards.
    const engine::Vec2 to{from.x + 160.f * static_cast<float>(step.dc),
                          from.y - 160.f * static_cast<float>(step.dr)};
    app.GetInput().FingerDown(0, from);
    app.Step(kDt);
    app.GetInput().FingerMove(0, to);
    app.Step(kDt);
    app.GetInput().FingerUp(0, to);
    app.Step(kDt);
  }
  // Waits for the board to take swipes, then paints it out with the solver's moves.
  void PlayCurrentLevel() {
    ASSERT_TRUE(app.StepUntil([&] { return !maze->isFinishGame && !maze->isMove; }, 600, kDt));
    auto moves = MazeSolver::Solve(maze->curData);
    ASSERT_TRUE(moves);
    for (Dir d : *moves) {
      if (maze->isFinishGame) break;
      Swipe(d);
      ASSERT_TRUE(app.StepUntil([&] { return !maze->isMove; }, 600, kDt));
    }
  }

  std::vector<Json> Calls(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [n, args] : CAnalytics::inst->calls)
      if (n == name) out.push_back(args);
    return out;
  }
  std::vector<bridge::java::JavaCall> JavaCalls(const std::string& method) const {
    return bridge::java::JavaEnv::Get().CallsOf(method);
  }
  // The property texts of the analytics events of that name sent through the bridge, in order.
  std::vector<std::string> Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& c : JavaCalls("logThinkingDataEvent"))
      if (c.args.size() == 2 && c.args[0].AsString() == name) out.push_back(c.args[1].AsString());
    return out;
  }
  bool Registered(const std::string& panel) const {
    return std::find(main->curPanel.begin(), main->curPanel.end(), panel) != main->curPanel.end();
  }
  bool InPlaces(const std::string& place) const {
    return std::find(main->endPos.begin(), main->endPos.end(), place) != main->endPos.end();
  }
};

}  // namespace level_test
