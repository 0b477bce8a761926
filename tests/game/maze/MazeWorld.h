// A headless world with the maze and the few collaborators it calls, for the board tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Camera.h"
#include "game/app/MusicManager.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"
#include "game/player/UserDataStorage.h"
#include "support/TempDir.h"

namespace maze_test {

constexpr float kDt = 1.f / 60;

class MazeWorld {
 public:
  explicit MazeWorld(int screenW = 1080, int screenH = 1920)
      : app({.persistentDir = dir.Path(),
             .seed = 7,
             .screenWidth = screenW,
             .screenHeight = screenH}) {
    engine::Object* rootObj = app.CreateObject("gameRoot");
    root = &rootObj->AddComponent<gameRoot>();
    root->levelManager = &rootObj->AddComponent<LevelManager>();
    root->userData = &rootObj->AddComponent<UserDataStorage>();
    root->musicManager = &rootObj->AddComponent<MusicManager>();
    engine::Object* uiObj = app.CreateObject("UIMain");
    ui = &uiObj->AddComponent<UIMain>();
    ui->tipsUI = &uiObj->CreateChild("tipsUI")->AddComponent<TipsUI>();
    gameUI = &uiObj->CreateChild("gameUI")->AddComponent<GameUI>();
    maze = &CreateMazeScene(app);
    root->mazeGame = maze;
    ui->AddCurrentPanel("gameUI");
  }

  // Builds level `number` of the maze's list and waits out the slide and the camera fit.
  void StartLevel(int number) {
    root->levelManager->curLevel = number;
    gameUI->LevelStart();
    app.StepSeconds(1.85f, kDt);
    ASSERT_FALSE(maze->isFinishGame);
  }

  // A one-finger drag by (dx, dy) pixels, one move event per frame.
  void Drag(float dx, float dy, int steps = 1) {
    engine::Vec2 p{540, 960};
    app.GetInput().FingerDown(0, p);
    app.Step(kDt);
    for (int s = 1; s <= steps; ++s) {
      app.GetInput().FingerMove(0, {p.x + dx * s / steps, p.y + dy * s / steps});
      app.Step(kDt);
    }
    app.GetInput().FingerUp(0, {p.x + dx, p.y + dy});
    app.Step(kDt);
  }

  void Swipe(Dir dir) {
    const float d = 200;
    switch (dir) {
      case Dir::Left:
        Drag(-d, 0);
        break;
      case Dir::Right:
        Drag(d, 0);
        break;
      case Dir::Up:
        Drag(0, d);
        break;  // screen y grows upwards
      case Dir::Down:
        Drag(0, -d);
        break;
    }
  }

  void WaitForRest() {
    ASSERT_TRUE(app.StepUntil([&] { return !maze->isMove; }, 600, kDt));
  }

  int Count(engine::Object* board, const std::string& name) const {
    int n = 0;
    for (size_t i = 0; i < board->ChildCount(); ++i)
      if (board->Child(i)->Name() == name && !board->Child(i)->IsDestroyed()) ++n;
    return n;
  }

  size_t ItemClicks() const {
    size_t n = 0;
    for (auto& p : const_cast<engine::App&>(app).Audio().History())
      if (p.clip == "itemClick") ++n;
    return n;
  }

  testing_support::TempDir dir;
  engine::App app;
  gameRoot* root = nullptr;
  UIMain* ui = nullptr;
  GameUI* gameUI = nullptr;
  MazeGameManager* maze = nullptr;
};

inline LevelData Level(int x, int y, std::vector<int32_t> points) {
  LevelData d;
  d.x = x;
  d.y = y;
  d.points = std::move(points);
  return d;
}

}  // namespace maze_test
