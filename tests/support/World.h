// One test world: a fresh App and, as its options ask, the root object with its services made
// and wired the way the start-up makes them, the board, the ad bridge on the scripted ad network,
// the shipped interface (whole or chosen panels) with the common popups, a scripted game server
// and a pinned device clock; and what the tests do with it: find elements, tap, drag and swipe
// through the real touch input, wait for a condition without letting game time run ahead of real
// time while a request is out, take offscreen pictures and read what the analytics bridge and
// the Java bridge recorded.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/maze/Dir.h"
#include "game/server/CWebRequest.h"
#include "support/LogCapture.h"
#include "support/PngImage.h"
#include "support/TempDir.h"

class CAnalytics;
class CSoundManager;
class DB;
class FunManager;
class LevelManager;
class MazeGameManager;
class MusicManager;
class NetworkManager;
class TipsUI;
class UIMain;
class UITextHint;
class UserData;
class UserDataStorage;
class WWWRoot;
class XMLRoot;
class configJson;
class gameRoot;
class CVemora;
namespace ORBSDK {
class AdsManager;
}
namespace bridge::standin {
class AdsStandin;
}

namespace testing_support {

class EnvelopeServer;

// The services of the root object ("gameRoot"), named after their classes. The world makes the
// ones asked for in the order the main scene and the root's start make them, and wires them as
// the start-up does: the root keeps its references, the configuration loader tells the root,
// the request layer and the network manager show their replies through the root's screens.
enum Service : unsigned {
  kMusicManager = 1u << 0,
  kDB = 1u << 1,       // the device save file's store
  kWWWRoot = 1u << 2,  // the resource queue
  kFunManager = 1u << 3,
  kCAnalytics = 1u << 4,
  kCWebRequest = 1u << 5,
  kXMLRoot = 1u << 6,  // the configuration loader and the server clock
  kLevelManager = 1u << 7,
  kNetworkManager = 1u << 8,
  kUserDataStorage = 1u << 9,  // the player record
  kCSoundManager = 1u << 10,   // the volumes (on the player object in the game)
};
// The request layer, the network manager and the records their replies fill, as the screens
// that talk to the game server have them.
inline constexpr unsigned kServerServices =
    kDB | kCAnalytics | kCWebRequest | kXMLRoot | kNetworkManager | kUserDataStorage;

// What a request routine's callback was given.
struct Reply {
  int32_t state = -1;
  std::string msg;
  nlohmann::json data;
  nlohmann::json custom;
};

// What a world holds; each setter returns the options for the next.
struct WorldOptions {
  using WallClock = std::chrono::system_clock::time_point;

  WorldOptions& Screen(int w, int h) {
    width = w;
    height = h;
    return *this;
  }
  WorldOptions& Seed(uint64_t s) {
    seed = s;
    return *this;
  }
  // The persistent data folder (kept by the caller); a temporary one of the world's own if unset.
  WorldOptions& DataDir(std::string dir) {
    dataDir = std::move(dir);
    return *this;
  }
  // Packaged resources from this folder; the build settings stay the shipped ones.
  WorldOptions& PackagedDir(std::string dir) {
    packagedDir = std::move(dir);
    return *this;
  }
  // The process's time zone for the run (a binary run by hand, without CTest's TZ).
  WorldOptions& TimeZone(std::string zone) {
    timeZone = std::move(zone);
    return *this;
  }
  // The device's wall clock reads World::now (this instant to begin with) until a test moves it.
  WorldOptions& PinClock(WallClock at) {
    pinClock = true;
    now = at;
    return *this;
  }
  // The device's wall clock reads this clock (kept by the caller, across several worlds say).
  WorldOptions& Clock(std::function<WallClock()> clock) {
    wallClock = std::move(clock);
    return *this;
  }
  // The device's tick count reads World::ticks.
  WorldOptions& PinTicks(int32_t at) {
    pinTicks = true;
    ticks = at;
    return *this;
  }
  WorldOptions& Setting(std::string key, nlohmann::json value) {
    settings.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  WorldOptions& CaptureLog() {
    captureLog = true;
    return *this;
  }
  // A scripted game server of the world's own (World::server); the game server address is its.
  WorldOptions& ScriptedServer() {
    scriptedServer = true;
    return *this;
  }
  // The game server at this address.
  WorldOptions& ServerAt(std::string url) {
    serverUrl = std::move(url);
    return *this;
  }
  WorldOptions& Services(unsigned which) {
    services |= which;
    return *this;
  }
  // The save file stays unread until the test loads it (DB::initDB), as before a configuration.
  WorldOptions& SaveFileUnread() {
    readSaveFile = false;
    return *this;
  }
  // The configuration record in use: the world's own by default when the loader is made; this
  // one (kept by the caller), or none when null.
  WorldOptions& Config(configJson* record) {
    externalConfig = true;
    config = record;
    return *this;
  }
  // The server clock reads this instant now.
  WorldOptions& ServerTime(WallClock at) {
    serverTime = at;
    return *this;
  }
  // The maze scene: the board and its camera.
  WorldOptions& Board() {
    board = true;
    return *this;
  }
  // The ad bridge alone, or with the ad controller on a quick scripted ad network.
  WorldOptions& AdBridge() {
    adBridge = true;
    return *this;
  }
  WorldOptions& Ads() {
    adBridge = ads = true;
    return *this;
  }
  // The shipped interface (data/ui/uimain.ui) with its atlases: every panel, or only these.
  WorldOptions& ShippedLayout(std::vector<std::string> only = {}) {
    layout = true;
    panels = std::move(only);
    return *this;
  }
  // An empty interface canvas, for layouts a test builds (World::Build).
  WorldOptions& Canvas() {
    canvas = true;
    return *this;
  }
  // The main interface component (on the layout's root, or an object of its own).
  WorldOptions& Main() {
    main = true;
    return *this;
  }
  // The tip popup and the toast (on their layout panels, or objects of their own).
  WorldOptions& Popups() {
    popups = true;
    return *this;
  }
  WorldOptions& QuitGuard() {
    quitGuard = true;
    return *this;
  }
  // The game's own cold start: the splash scene, which loads the main scene (whose root drives
  // the rest of the start-up) a frame later; root stays null, gameRoot::inst is the root.
  WorldOptions& MainScene() {
    mainScene = true;
    return *this;
  }

  int width = 1080, height = 1920;
  uint64_t seed = engine::AppOptions{}.seed;
  std::string dataDir, packagedDir, timeZone;
  bool pinClock = false, pinTicks = false;
  WallClock now{};
  std::function<WallClock()> wallClock;
  int32_t ticks = 0;
  std::vector<std::pair<std::string, nlohmann::json>> settings;
  bool captureLog = false, scriptedServer = false;
  std::string serverUrl;
  unsigned services = 0;
  bool readSaveFile = true, externalConfig = false;
  configJson* config = nullptr;
  std::optional<WallClock> serverTime;
  bool board = false, adBridge = false, ads = false, layout = false, canvas = false;
  std::vector<std::string> panels;
  bool main = false, popups = false, quitGuard = false, mainScene = false;
};

class World {
 public:
  using WallClock = WorldOptions::WallClock;
  static constexpr float kDt = 1.f / 60;

  explicit World(WorldOptions options = {});
  virtual ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

 private:
  WorldOptions options_;
  std::optional<TempDir> ownDir_;

 public:
  // The error log while the world lives, when asked for.
  std::optional<LogCapture> log;
  // The scripted game server, when asked for.
  std::unique_ptr<EnvelopeServer> server;
  // The pinned device clock and tick count (read only when pinned).
  WallClock now;
  int32_t ticks;

 private:
  std::unique_ptr<configJson> ownConfig_;
  std::unique_ptr<engine::App> app_;

 public:
  engine::App& app;
  // The configuration record in use (null: none).
  configJson* config = nullptr;

  // What the options made; null where they did not.
  gameRoot* root = nullptr;
  MusicManager* music = nullptr;
  DB* db = nullptr;
  WWWRoot* www = nullptr;
  FunManager* clock = nullptr;
  CAnalytics* analytics = nullptr;
  CWebRequest* web = nullptr;
  XMLRoot* xml = nullptr;
  LevelManager* levels = nullptr;
  NetworkManager* net = nullptr;
  UserDataStorage* record = nullptr;
  UserData* legacy = nullptr;  // the legacy record, once the save file is read
  CSoundManager* sound = nullptr;
  MazeGameManager* maze = nullptr;
  ORBSDK::AdsManager* ads = nullptr;
  CVemora* vemora = nullptr;
  engine::Object* ui = nullptr;  // the interface's root (the layout's or the canvas)
  UIMain* main = nullptr;
  TipsUI* tips = nullptr;
  UITextHint* hint = nullptr;

  // Sends the game's requests to this server.
  void PointAt(const std::string& baseUrl);

  // Reads the save file as the configuration's finishing step does (DB::initDB).
  void ReadSaveFile();
  // The server clock reads this instant (or this local date-time) now.
  void SetServerTime(WallClock at);
  void SetServerTime(const std::string& local);

  // The component T on the interface element of that name, added when missing; an element the
  // layout lacks is made (below the interface's root, or on its own without an interface).
  template <class T>
  T* Attach(const std::string& name) {
    engine::Object* obj = PanelObject(name);
    if (T* existing = obj->GetComponent<T>()) return existing;
    return &obj->AddComponent<T>();
  }

  // Builds an element from layout JSON below the interface's root; fails the test on an error.
  engine::Object* Build(const std::string& layoutJson);
  // Registers the shipped atlases; false (with a test failure) when one cannot be read.
  bool LoadShippedAtlases();

  engine::ui::Canvas& Canvas();
  // An element by name, or "parent/name" for one below another element (names repeat between
  // panels); null when there is none.
  engine::Object* Element(const std::string& path);
  template <class T>
  T* Get(const std::string& path) {
    engine::Object* o = Element(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool Shown(const std::string& path);
  // The text of a text element ("" and a test failure when there is none).
  std::string Label(const std::string& path);
  // The element's rectangle on the canvas, a point of it in screen pixels (at: its fraction of
  // the rectangle) and its box in picture pixels (y up).
  engine::ui::Rect CanvasRect(const std::string& path);
  engine::Vec2 PixelsOf(const std::string& path, engine::Vec2 at = {0.5f, 0.5f});
  std::array<int, 4> Box(const std::string& path);

  // Touches through the real input, one frame per event: a tap, a drag in steps, and a one-finger
  // swipe across the middle of the screen (screen y grows upwards while rows grow downwards).
  void Tap(engine::Vec2 px);
  void Tap(const std::string& path);
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 6);
  void Swipe(Dir dir, float distance = 160);

  // Steps frames of dt game seconds until pred holds, for realSeconds of real time at most; while
  // a request is out game time does not run ahead of real time, as in the headless game, so that
  // the game's own waits (a loading view's few seconds) mean what they mean on a device.
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10, float dt = kDt);
  // Starts a request routine of the request layer and steps until its callback ran.
  template <class MakeRoutine>
  std::optional<Reply> Request(MakeRoutine make, double realSeconds = 4) {
    auto got = std::make_shared<std::optional<Reply>>();
    WebSaveQueBack cb = [got](int32_t s, const std::string& m, const nlohmann::json& d,
                              const nlohmann::json& c) {
      *got = Reply{s, m, d, c};
    };
    StartRequest(make(cb));
    StepUntil([&] { return got->has_value(); }, realSeconds);
    return *got;
  }
  // No request of the network manager is under way; Settle waits for that.
  bool Idle() const;
  bool Settle();

  // Starts the ad library on the scripted network and waits until its full-screen ads are in.
  void StartAds();
  bridge::standin::AdsStandin& Network();

  // Draws the frame offscreen (the screen's size unless given), writes test-output/<name> and
  // reads it back; null (with a test failure) when any of it fails.
  std::unique_ptr<PngImage> Shoot(const std::string& name, int width = 0, int height = 0);

  // What reached the analytics bridge: the events of one name (their properties, null for an
  // event without any) and the values of the user property of one name, in order.
  std::vector<nlohmann::json> Calls(const std::string& name) const;
  std::vector<nlohmann::json> Reported(const std::string& name) const;
  // What went through the Java bridge: the calls of one method and their number, the names of
  // the analytics events, their count, and the property texts of the events of one name.
  std::vector<bridge::java::JavaCall> JavaCalls(const std::string& method) const;
  size_t JavaCallCount(const std::string& method) const;
  std::vector<std::string> EventNames() const;
  size_t EventCount(const std::string& name) const;
  std::vector<std::string> Events(const std::string& name) const;
  // The Adjust events that reached the bridge, in order, by the names the settings keep their
  // tokens under (a token the settings do not name as itself).
  std::vector<std::string> AdjustEvents() const;
  // Forgets what the bridge recorded so far.
  void ClearRecords();

  // The open panels and the player's places, as the main interface keeps them.
  bool Registered(const std::string& panel) const;
  bool InPlaces(const std::string& place) const;
  // The toast's top line and the tip popup's text ("" without them).
  std::string Hint() const;
  std::string Tip() const;

 private:
  engine::Object* PanelObject(const std::string& name);
  void StartRequest(engine::Routine routine);
  std::unique_ptr<engine::App> MakeApp();
  void MakeServices();
  void MakeInterface();
};

}  // namespace testing_support
