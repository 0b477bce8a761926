/*
 * Builds a game world from a test's options, then drives and observes it. Construction starts with
 * the App, then applies clocks and settings, and goes on to the board, ads, services and
 * interface. A tap by path finds its element, turns the canvas rectangle into screen pixels and
 * feeds the App's input between stepped frames. The readers of analytics and Adjust events filter
 * the calls JavaEnv recorded, so they see what went out through the bridge and not the game's
 * inner state.
 */
#include "support/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "bridge/standin/AdsStandin.h"
#include "engine/Files.h"
#include "engine/HeadlessPacer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/CSoundManager.h"
#include "game/app/GameScenes.h"
#include "game/app/MusicManager.h"
#include "game/app/NetworkScreens.h"
#include "game/app/QuitGame.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/WWWRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "game/util/FunManager.h"
#include "support/EnvelopeServer.h"
#include "support/ShippedUi.h"

namespace testing_support {

// Members are initialised in the order the class declares them: ownDir_, log and server exist by
// the time MakeApp fills them, and they outlive app_ on destruction. The pointers declared after
// app get their null defaults once MakeApp has returned, so setting one of them in there would be
// undone.
World::World(WorldOptions options)
    : options_(std::move(options)),
      now(options_.now),
      ticks(options_.ticks),
      app_(MakeApp()),
      app(*app_) {
  // The lambda reads now when called, so a test moves the clock by assigning to it. A function
  // given through Clock is installed after this one and takes its place.
  if (options_.pinClock) app.SetWallClock([this] { return now; });
  if (options_.wallClock) app.SetWallClock(options_.wallClock);
  if (options_.pinTicks) app.SetTickCount([this] { return ticks; });
  for (const auto& [key, value] : options_.settings) app.OverrideSetting(key, value);
  // The last address set wins: ServerAt replaces the scripted server's, which replaces a formalUrl
  // given among the settings.
  if (server) PointAt(server->Url());
  if (!options_.serverUrl.empty()) PointAt(options_.serverUrl);

  // A cold start ends construction early, so the options for board, ads, services and interface
  // have no effect with it and their pointers stay null.
  if (options_.mainScene) {
    // The game's own cold start: the splash scene loads the main scene at the next frame, whose
    // root then builds everything.
    bridge::java::JavaEnv::Get();
    LaunchGame(app);
    return;
  }
  if (options_.layout) LoadShippedAtlases();
  // The main scene's order: the board, the ad bridge and controller, the root and its services.
  if (options_.board) maze = &CreateMazeScene(app);
  if (options_.adBridge)
    ads = &app.CreateObject(ORBSDK::AdsManager::kObjectName)->AddComponent<ORBSDK::AdsManager>();
  if (options_.ads) vemora = &app.CreateObject("CVemora")->AddComponent<CVemora>();
  // The board comes before this because MakeServices hands maze to the root.
  if (options_.services) MakeServices();
  MakeInterface();
  if (options_.quitGuard) QuitGame::Install(app);
  if (options_.ads) {
    // A quick ad network: the library up in a tenth of a second, short videos.
    bridge::standin::AdsStandin::Script script;
    script.initDelaySeconds = 0.1f;
    script.loadDelaySeconds = 0.2f;
    script.rewardSeconds = 1;
    script.interstitialSeconds = 1;
    script.closeAfterSeconds = 0.5f;
    script.ecpm = "10";
    Network().SetScript(script);
  }
  if (root || ads || options_.layout || main || tips) bridge::java::JavaEnv::Get();
}

// Defined here because the unique_ptr members need the full types of EnvelopeServer and configJson
// to delete them, and the header only declares those.
World::~World() = default;

std::unique_ptr<engine::App> World::MakeApp() {
  // Set before the App exists, so local times are in this zone from its first use. It changes the
  // whole process and is not put back when the world ends.
  if (!options_.timeZone.empty()) {
    setenv("TZ", options_.timeZone.c_str(), 1);
    tzset();
  }
  // Capture starts before the server and the App are made, so what they log while starting is kept
  // too.
  if (options_.captureLog) log.emplace();
  if (options_.scriptedServer) server = std::make_unique<EnvelopeServer>();
  if (options_.dataDir.empty()) ownDir_.emplace();
  engine::AppOptions app{.persistentDir = ownDir_ ? ownDir_->Path() : options_.dataDir,
                         .seed = options_.seed,
                         .screenWidth = options_.width,
                         .screenHeight = options_.height};
  if (!options_.packagedDir.empty()) {
    app.packagedDir = options_.packagedDir;
    app.settingsFile = std::string(RP_SOURCE_DATA_DIR) + "/settings.json";
  }
  return std::make_unique<engine::App>(app);
}

// Each bit adds one component to the root object and keeps a pointer to it in the world for the
// test; where the root has a reference of its own, the same line fills that as well.
void World::MakeServices() {
  const unsigned s = options_.services;
  engine::Object* rootObj = app.CreateObject("gameRoot");
  gameRoot& game = rootObj->AddComponent<gameRoot>();
  root = &game;
  game.mazeGame = maze;
  // Beside the root, as the main scene puts them.
  if (s & kMusicManager) music = game.musicManager = &rootObj->AddComponent<MusicManager>();
  if (s & kDB) db = &rootObj->AddComponent<DB>();
  // The root's own, in the order of its start.
  if (s & kWWWRoot) www = &rootObj->AddComponent<WWWRoot>();
  if (s & kFunManager) clock = &rootObj->AddComponent<FunManager>();
  if (s & kCAnalytics) {
    analytics = game.analytic = &rootObj->AddComponent<CAnalytics>();
    analytics->InitAnalytic();
  }
  if (s & kCWebRequest) {
    web = game.webRequest = &rootObj->AddComponent<CWebRequest>();
    web->screens = &game.ReplyScreens();
  }
  if (s & kXMLRoot) {
    // The loader is not started (InitXml): the tests drive the loads they look at.
    xml = &rootObj->AddComponent<XMLRoot>();
    xml->screens = &game;
    // By default the world makes and owns a record. Config(record) uses the caller's instead, and
    // Config(nullptr) leaves config null, so Use is not called.
    if (!options_.externalConfig) ownConfig_ = std::make_unique<configJson>();
    config = options_.externalConfig ? options_.config : ownConfig_.get();
    if (config) configJson::Use(config);
    // SetServerTime needs the XMLRoot component, so the ServerTime option has no effect without
    // kXMLRoot.
    if (options_.serverTime) SetServerTime(*options_.serverTime);
  }
  if (s & kLevelManager) {
    levels = game.levelManager = &rootObj->AddComponent<LevelManager>();
    levels->InitLevel();
  }
  if (s & kNetworkManager) {
    net = game.networkManager = &rootObj->AddComponent<NetworkManager>();
    // The screens are in place before InitNetworkManager runs.
    net->screens = &game.ReplyScreens();
    net->InitNetworkManager();
  }
  if (s & kUserDataStorage) {
    record = game.userData = &rootObj->AddComponent<UserDataStorage>();
    record->InitUserData();
  }
  if (s & kCSoundManager) sound = &rootObj->AddComponent<CSoundManager>();
  if (db && options_.readSaveFile) ReadSaveFile();
}

void World::MakeInterface() {
  if (options_.layout) {
    auto text = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui");
    // Parsing runs with exceptions off, and a file that cannot be read counts as an empty object,
    // so neither case throws at this line.
    nlohmann::json layout = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
    if (!options_.panels.empty()) {
      // Only the chosen panels: the other screens are someone else's business there.
      const nlohmann::json file = layout;
      // The list is emptied and refilled from the copy, so the panels follow the order of
      // options_.panels and not the file's. A name the file lacks fails the test and is left out.
      layout["panels"] = nlohmann::json::array();
      for (const std::string& name : options_.panels) {
        const nlohmann::json* panel = engine::ui::FindPanelLayout(file, name);
        EXPECT_TRUE(panel) << name;
        if (panel) layout["panels"].push_back(*panel);
      }
    }
    std::string error;
    ui = engine::ui::BuildLayout(app, layout, nullptr, &error);
    EXPECT_TRUE(ui) << error;
  } else if (options_.canvas) {
    ui = app.CreateObject("UIMain");
    ui->AddComponent<engine::ui::RectTransform>();
    ui->AddComponent<engine::ui::Canvas>();
  }
  // Without a layout or canvas, or when BuildLayout returned null, the component gets an object of
  // its own.
  if (options_.main) main = &(ui ? *ui : *app.CreateObject("UIMain")).AddComponent<UIMain>();
  if (options_.popups) {
    tips = Attach<TipsUI>("tipsUI");
    hint = Attach<UITextHint>("uiTextHint");
    if (main) main->tipsUI = tips;
  }
}

engine::Object* World::PanelObject(const std::string& name) {
  if (engine::Object* obj = Element(name)) return obj;
  return app.CreateObject(name, ui);
}

void World::PointAt(const std::string& baseUrl) {
  app.OverrideSetting("formalUrl", baseUrl);
}

void World::ReadSaveFile() {
  // ASSERT_TRUE leaves this function on failure, so the lines below can rely on db, but the caller
  // carries on.
  ASSERT_TRUE(db) << "no save file store";
  db->initDB();
  legacy = UserData::inst;
}

// Goes through XMLRoot::inst and not xml, so it also works after a MainScene start once the loader
// exists. The instant is stored with the app time it belongs to; changing serverTime alone would
// pair it with an old startTime.
void World::SetServerTime(WallClock at) {
  ASSERT_TRUE(XMLRoot::inst) << "no server clock";
  XMLRoot::inst->serverTime = at;
  XMLRoot::inst->startTime = app.Time();
}

void World::SetServerTime(const std::string& local) {
  SetServerTime(CFunc::ObjToDateTime(local));
}

// Unlike the parse of the shipped layout, this one throws on malformed JSON.
engine::Object* World::Build(const std::string& layoutJson) {
  std::string error;
  engine::Object* obj = engine::ui::BuildLayout(app, nlohmann::json::parse(layoutJson), ui, &error);
  EXPECT_TRUE(obj) << error;
  return obj;
}

bool World::LoadShippedAtlases() {
  return RegisterShippedAtlases(app);
}

engine::ui::Canvas& World::Canvas() {
  return *engine::ui::Ui(app).canvas;
}

engine::Object* World::Element(const std::string& path) {
  if (!ui) return nullptr;
  engine::Object* at = ui;
  size_t from = 0;
  while (at) {
    // For "shop/close" the first round looks up "shop" below ui and moves from to 5; the second
    // finds no slash, and substr clamps the huge length to the end, giving "close". A part that is
    // not found makes at null and ends the loop.
    const size_t slash = path.find('/', from);
    at = engine::ui::FindElement(*at, path.substr(from, slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return at;
}

// A hidden ancestor counts as hidden. A path that matches nothing also gives false without failing
// the test, so a misspelt name can pass a check that something is hidden.
bool World::Shown(const std::string& path) {
  engine::Object* o = Element(path);
  return o && o->ActiveInHierarchy();
}

std::string World::Label(const std::string& path) {
  auto* text = Get<engine::ui::Text>(path);
  EXPECT_TRUE(text) << path;
  return text ? text->text : "";
}

// An element that is not found fails the test, while one without a RectTransform quietly gives the
// empty rectangle.
engine::ui::Rect World::CanvasRect(const std::string& path) {
  engine::Object* obj = Element(path);
  EXPECT_TRUE(obj) << path;
  auto* rt = obj ? obj->GetComponent<engine::ui::RectTransform>() : nullptr;
  return rt ? rt->WorldRect() : engine::ui::Rect{};
}

// With r.x = 100 and r.w = 200, at.x = 0.5 gives canvas x 200, which the canvas then converts to
// screen pixels.
engine::Vec2 World::PixelsOf(const std::string& path, engine::Vec2 at) {
  const engine::ui::Rect r = CanvasRect(path);
  return Canvas().CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
}

// The casts drop fractions, so 99.7 becomes 99. The order x0, y0, x1, y1 is the one
// ScreenshotTest's boxes use.
std::array<int, 4> World::Box(const std::string& path) {
  const engine::Vec2 a = PixelsOf(path, {0, 0}), b = PixelsOf(path, {1, 1});
  return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
          static_cast<int>(b.y)};
}

void World::Tap(engine::Vec2 px) {
  app.GetInput().FingerDown(0, px);
  app.Step(kDt);
  app.GetInput().FingerUp(0, px);
  app.Step(kDt);
}

void World::Tap(const std::string& path) {
  Tap(PixelsOf(path));
}

// With 6 steps the moves land at 1/6, 2/6 and so on up to exactly to, before the finger lifts
// there. With 0 steps there is no move at all, only down and up.
void World::Drag(engine::Vec2 from, engine::Vec2 to, int steps) {
  app.GetInput().FingerDown(0, from);
  app.Step(kDt);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    app.GetInput().FingerMove(0, from + (to - from) * t);
    app.Step(kDt);
  }
  app.GetInput().FingerUp(0, to);
  app.Step(kDt);
}

// On a 1080x1920 screen the finger starts at (540, 960); for a step with dr = 1 and distance 160
// it ends at (540, 800). The whole distance is covered in a single move.
void World::Swipe(Dir dir, float distance) {
  const engine::Vec2 from{static_cast<float>(app.ScreenWidth()) * 0.5f,
                          static_cast<float>(app.ScreenHeight()) * 0.5f};
  const GridStep step = DirStep(dir);
  Drag(from,
       {from.x + distance * static_cast<float>(step.dc),
        from.y - distance * static_cast<float>(step.dr)},
       1);
}

// pred is tested before the first frame, so a condition that already holds steps nothing. It is
// also tested after each frame and ahead of the deadline, so success in a late last frame still
// counts.
bool World::StepUntil(const std::function<bool()>& pred, double realSeconds, float dt) {
  engine::HeadlessPacer pacer(app);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pacer.Step(dt);
  }
  return true;
}

// Without the request layer the callback never runs, so Request waits out its time and returns an
// empty optional.
void World::StartRequest(engine::Routine routine) {
  EXPECT_TRUE(web) << "no request layer";
  if (web) web->StartRoutine(std::move(routine));
}

// A world without a network manager counts as idle, so Settle returns true at once there.
bool World::Idle() const {
  return !net || app.Routines().Count(net) == 0;
}

bool World::Settle() {
  return StepUntil([this] { return Idle(); });
}

void World::StartAds() {
  ASSERT_TRUE(ads) << "no ad bridge";
  ads->Init();
  ASSERT_TRUE(app.StepUntil([&] { return ads->isInitAdsSucceed; }, 60 * 120, kDt));
  ASSERT_TRUE(app.StepUntil(
      [&] {
        // With fill[4] off in the script, the wait ends without a loaded reward ad instead of
        // running out.
        return Network().IsLoaded(bridge::standin::AdsStandin::Format::Reward) ||
               !Network().GetScript().fill[4];
      },
      60 * 120, kDt));
  // Only the reward format was waited for; this half second is longer than the 0.2 s load delay
  // the constructor scripts, which leaves time for other loads.
  app.StepSeconds(0.5f, kDt);
}

bridge::standin::AdsStandin& World::Network() {
  bridge::standin::AdsStandin* network = bridge::standin::AdsStandin::Current();
  EXPECT_TRUE(network);
  return *network;
}

// The qualified name is needed because this method hides the free function. Width and height fall
// back to the screen's size separately.
std::unique_ptr<PngImage> World::Shoot(const std::string& name, int width, int height) {
  return testing_support::Shoot(app, name, width ? width : app.ScreenWidth(),
                                height ? height : app.ScreenHeight());
}

// Calls without exactly two arguments are skipped. Text that is not valid JSON gives a discarded
// value instead of throwing, so the result still lines up with Events.
std::vector<nlohmann::json> World::Calls(const std::string& name) const {
  std::vector<nlohmann::json> out;
  for (const auto& c : JavaCalls("logThinkingDataEvent"))
    if (c.args.size() == 2 && c.args[0].AsString() == name)
      out.push_back(nlohmann::json::parse(c.args[1].AsString(), nullptr, false));
  return out;
}

// One call can set several properties. After {"coins":5,"level":3}, {"level":4} and {"coins":7},
// asking for coins gives 5 and 7.
std::vector<nlohmann::json> World::Reported(const std::string& name) const {
  std::vector<nlohmann::json> out;
  for (const auto& c : JavaCalls("setThinkingDataUserProperty")) {
    if (c.args.size() != 1) continue;
    const nlohmann::json props = nlohmann::json::parse(c.args[0].AsString(), nullptr, false);
    if (props.is_object() && props.contains(name)) out.push_back(props.at(name));
  }
  return out;
}

std::vector<bridge::java::JavaCall> World::JavaCalls(const std::string& method) const {
  return bridge::java::JavaEnv::Get().CallsOf(method);
}

size_t World::JavaCallCount(const std::string& method) const {
  return JavaCalls(method).size();
}

// A call without arguments keeps its place as an empty name, so positions match the recorded
// calls. EventCount counts these names whatever the number of arguments, so it can exceed the size
// of Calls or Events.
std::vector<std::string> World::EventNames() const {
  std::vector<std::string> out;
  for (const auto& c : JavaCalls("logThinkingDataEvent"))
    out.push_back(c.args.empty() ? "" : c.args[0].AsString());
  return out;
}

size_t World::EventCount(const std::string& name) const {
  const auto names = EventNames();
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

std::vector<std::string> World::Events(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& c : JavaCalls("logThinkingDataEvent"))
    if (c.args.size() == 2 && c.args[0].AsString() == name) out.push_back(c.args[1].AsString());
  return out;
}

// Turns the settings' name-to-token table around to look names up by token. If two names share a
// token, the one visited last is reported for both.
std::vector<std::string> World::AdjustEvents() const {
  std::map<std::string, std::string> names;
  const nlohmann::json& settings = app.Settings();
  if (settings.contains("adjust") && settings["adjust"].contains("eventTokens"))
    for (const auto& [name, token] : settings["adjust"]["eventTokens"].items())
      if (token.is_string()) names[token.get<std::string>()] = name;
  std::vector<std::string> out;
  for (const auto& c : JavaCalls("logAdjustEvent")) {
    const std::string token = c.args.empty() ? "" : c.args[0].AsString();
    auto it = names.find(token);
    out.push_back(it == names.end() ? token : it->second);
  }
  return out;
}

// Analytics and Adjust events share one list of recorded calls, so this clears both.
void World::ClearRecords() {
  bridge::java::JavaEnv::Get().ClearCalls();
}

// Reads UIMain::inst and not main, so it also works after a MainScene start, where main stays
// null.
bool World::Registered(const std::string& panel) const {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), panel) != open.end();
}

bool World::InPlaces(const std::string& place) const {
  if (!UIMain::inst) return false;
  const auto& places = UIMain::inst->endPos;
  return std::find(places.begin(), places.end(), place) != places.end();
}

std::string World::Hint() const {
  return UITextHint::inst ? UITextHint::inst->topTxt : "";
}

std::string World::Tip() const {
  return TipsUI::inst ? TipsUI::inst->contentText : "";
}

}  // namespace testing_support
