// The game screen: starts each level and reacts to a won one.
#pragma once

#include <string>

#include "engine/Component.h"

class GameUI : public engine::Component {
 public:
  static GameUI* Instance;

  std::string levelText;
  // Engine time at which the current level was started or restarted.
  float levelStartTime = 0;

  void Awake() override;

  // Builds and starts the level `curLevel`.
  void LevelStart();
  // Called once per won level, by the painting step or the skip button.
  void ShowLevelComplete();
};
