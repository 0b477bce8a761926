// The board and the few collaborators it calls (the level counter, the player record, the music,
// the game screen and the tip popup without their layout), for the board tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/player/UserDataStorage.h"
#include "support/World.h"

namespace maze_test {

constexpr float kDt = testing_support::World::kDt;

struct MazeWorld : testing_support::World {
  GameUI* gameUI = nullptr;

  explicit MazeWorld(int screenW = 1080, int screenH = 1920)
      : World(testing_support::WorldOptions()
                  .Screen(screenW, screenH)
                  .Seed(7)
                  .Board()
                  .Services(testing_support::kLevelManager | testing_support::kUserDataStorage |
                            testing_support::kMusicManager)
                  .Main()) {
    tips = main->tipsUI = Attach<TipsUI>("tipsUI");
    gameUI = Attach<GameUI>("gameUI");
    main->AddCurrentPanel("gameUI");
  }

  // Builds level `number` of the maze's list and waits out the slide and the camera fit.
  void StartLevel(int number) {
    root->levelManager->curLevel = number;
    gameUI->LevelStart();
    app.StepSeconds(1.85f, kDt);
    ASSERT_FALSE(maze->isFinishGame);
  }

  // A one-finger drag by (dx, dy) pixels from the middle of the screen, in steps.
  void DragBy(float dx, float dy, int steps = 1) {
    const engine::Vec2 from{app.ScreenWidth() * 0.5f, app.ScreenHeight() * 0.5f};
    Drag(from, {from.x + dx, from.y + dy}, steps);
  }
  void Swipe(Dir dir) { World::Swipe(dir, 200); }

  void WaitForRest() {
    ASSERT_TRUE(app.StepUntil([&] { return !maze->isMove; }, 600, kDt));
  }

  int Count(engine::Object* board, const std::string& name) const {
    int n = 0;
    for (size_t i = 0; i < board->ChildCount(); ++i)
      if (board->Child(i)->Name() == name && !board->Child(i)->IsDestroyed()) ++n;
    return n;
  }

  size_t ItemClicks() {
    size_t n = 0;
    for (auto& p : app.Audio().History())
      if (p.clip == "itemClick") ++n;
    return n;
  }
};

inline LevelData Level(int x, int y, std::vector<int32_t> points) {
  LevelData d;
  d.x = x;
  d.y = y;
  d.points = std::move(points);
  return d;
}

}  // namespace maze_test
