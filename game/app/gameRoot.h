// The application root: lives on the root object of the main scene and holds the service
// components every part of the game reaches through it.
#pragma once

#include "engine/Component.h"

class LevelManager;
class MazeGameManager;
class MusicManager;
class UserDataStorage;

class gameRoot : public engine::Component {
 public:
  static gameRoot* inst;

  LevelManager* levelManager = nullptr;
  MazeGameManager* mazeGame = nullptr;
  MusicManager* musicManager = nullptr;
  UserDataStorage* userData = nullptr;

  void Awake() override;
};
