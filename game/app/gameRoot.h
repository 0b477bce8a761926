// The application root: lives on the root object of the main scene, creates the service
// components every part of the game reaches through it, and drives the start from a cold
// start to the game screen.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/config/XMLRoot.h"

class CAnalytics;
class CWebRequest;
class LevelManager;
class MazeGameManager;
class MusicManager;
class NetLiving;
class NetworkManager;
class NetworkScreens;
class UserDataStorage;
namespace engine {
class Camera;
class Object;
}  // namespace engine

class gameRoot : public engine::Component, public XMLRoot::Screens {
 public:
  static gameRoot* inst;

  gameRoot();
  ~gameRoot() override;

  CAnalytics* analytic = nullptr;
  engine::Object* soundContainer = nullptr;
  engine::Object* effectContainer = nullptr;
  CWebRequest* webRequest = nullptr;
  engine::Camera* mainCamera = nullptr;
  // The interface's camera: the interface is drawn by the canvas, so no camera of its own.
  engine::Camera* uiCamera = nullptr;
  LevelManager* levelManager = nullptr;
  MazeGameManager* mazeGame = nullptr;
  NetworkManager* networkManager = nullptr;
  MusicManager* musicManager = nullptr;
  UserDataStorage* userData = nullptr;
  // The splash ad is over; the music and the scene start wait for it.
  bool splashIsClose = false;
  // The legacy player object, made by initPlayerData.
  std::unique_ptr<NetLiving> HeroPlayer;
  // Device memory in MB, and the real time (seconds) when the root was created.
  int mem = 0;
  double pauseBeginTime = 0;
  // The advertising id, once the ad SDK has delivered it.
  std::string googleId;

  // Periodic save of the legacy record: the engine time of the last one, whether the first
  // one has run, and the seconds between them.
  float saveTimeout = 0;
  bool firstUpdateTime = false;
  float AutoTime = 1;

  // The root of the main scene drives the start-up from its first frame; a root on its own
  // (a single screen shown by a tool or a test) only holds the references.
  bool drivesStartUp = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The base interface resources are in: builds the main interface from "ui/uimain.ui" and
  // starts the configuration load.
  void InitUIRes();
  // Creates and sets up the legacy player object (after the legacy record is loaded).
  void initPlayerData();
  // The configuration is applied: the start-up goes on to the main interface.
  void xmlFinish();
  // The main interface comes up and the loading screen closes.
  void showMainUI();
  // The loading of the player's account data, started by the login screen.
  void StartLoadingRourinue();
  // The player's data is in: the game screen is set up.
  void InitGame();
  // Writes the legacy record; isQuit writes it even when nothing changed. Nothing happens
  // before the player object exists.
  void saveData(bool isQuit);
  // Focus change of the app: losing it writes the legacy record.
  void OnApplicationFocus(bool hasFocus);
  // The configuration loader's hand-overs: the base resources are in (InitUIRes), the
  // network-error dialog, the configuration applied (initPlayerData, xmlFinish).
  void BaseResLoaded() override;
  void ShowNetworkError() override;
  void ConfigApplied() override;
  // The services the root created show their replies on the screens through this.
  NetworkScreens& ReplyScreens() { return *replyScreens_; }

  // WeChat's answer from the Android side (the activity's result JSON), for the login screen.
  void weChatLogin(const std::string& code);
  // The advertising id from the ad SDK bridge.
  void GetGoogleId(const std::string& id);

 private:
  std::unique_ptr<NetworkScreens> replyScreens_;
};
