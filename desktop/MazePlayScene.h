// What the desktop shows until the full start-up sequence is in: the real maze with the shipped
// levels, played by swipes or, with --autoplay, by the solver's swipes through the touch input.
// A won board is followed by the next level after a short pause.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Renderables.h"
#include "game/maze/Dir.h"

namespace engine {
class App;
}
class GameUI;
class MazeGameManager;
class LevelManager;

namespace desktop {

class MazePlayScene : public engine::Component {
 public:
  // Builds the maze and its collaborators under the App's root and starts the first level.
  // autoplayLevels > 0 plays that many levels by itself, then asks the App to quit.
  static MazePlayScene& Create(engine::App& app, int autoplayLevels = 0);

  void Start() override;
  void Update() override;

  // The screen changed shape: refit the interface ratio and the camera.
  void OnScreenResized();

  int LevelsWon() const { return levelsWon_; }

  static constexpr float kNextLevelDelay = 1.2f;

 private:
  engine::Routine NextLevel();
  engine::Routine Autoplay();
  engine::Routine SwipeOnce(Dir dir);

  MazeGameManager* maze_ = nullptr;
  GameUI* gameUI_ = nullptr;
  LevelManager* levels_ = nullptr;
  engine::Text* levelLabel_ = nullptr;
  engine::Text* hint_ = nullptr;
  int autoplayLevels_ = 0;
  int playing_ = 0;  // level on the board
  int levelsWon_ = 0;
};

}  // namespace desktop
