// The application root: lives on the root object of the main scene and holds the service
// components every part of the game reaches through it.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"

class LevelManager;
class MazeGameManager;
class MusicManager;
class NetLiving;
class UserDataStorage;

class gameRoot : public engine::Component {
 public:
  static gameRoot* inst;

  gameRoot();
  ~gameRoot() override;

  LevelManager* levelManager = nullptr;
  MazeGameManager* mazeGame = nullptr;
  MusicManager* musicManager = nullptr;
  UserDataStorage* userData = nullptr;
  // The splash ad is over; the music and the scene start wait for it.
  bool splashIsClose = false;
  // The legacy player object, made by initPlayerData.
  std::unique_ptr<NetLiving> HeroPlayer;
  // The advertising id, once the ad SDK has delivered it.
  std::string googleId;

  // Periodic save of the legacy record: the engine time of the last one, whether the first
  // one has run, and the seconds between them.
  float saveTimeout = 0;
  bool firstUpdateTime = false;
  float AutoTime = 1;

  void Awake() override;
  void Update() override;

  // Creates and sets up the legacy player object (after the legacy record is loaded).
  void initPlayerData();
  // The configuration is applied: the start-up goes on to the main interface.
  void xmlFinish();
  // Writes the legacy record; isQuit writes it even when nothing changed. Nothing happens
  // before the player object exists.
  void saveData(bool isQuit);
  // Focus change of the app: losing it writes the legacy record.
  void OnApplicationFocus(bool hasFocus);
  // WeChat's answer from the Android side (the activity's result JSON), for the login screen.
  void weChatLogin(const std::string& code);
  // The advertising id from the ad SDK bridge.
  void GetGoogleId(const std::string& id);
};
