/*
 * Builds the playable maze scene in code, deals its boards one after another and can play them
 * itself. Start deals the first board; from then on Update compares the level manager's curLevel
 * with playing_, and a difference counts as a win and starts the routine that deals the next
 * board. The self-playing routine sends the solver's moves as finger input and relies on the same
 * curLevel change to leave a board, and on the win count to stop.
 */
#include "desktop/MazePlayScene.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "game/app/MusicManager.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"
#include "game/maze/MazeSolver.h"
#include "game/player/UserDataStorage.h"

namespace desktop {

namespace {
engine::Text& AddText(engine::Object& parent, const char* name, const char* text, float x, float y,
                      float size, engine::Color color, bool bold) {
  auto& t = parent.CreateChild(name)->AddComponent<engine::Text>();
  t.text = text;
  t.position = {x, y};
  t.fontSize = size;
  t.color = color;
  t.bold = bold;
  return t;
}
}  // namespace

MazePlayScene& MazePlayScene::Create(engine::App& app, int autoplayLevels) {
  engine::Object* rootObj = app.CreateObject("gameRoot");
  auto& root = rootObj->AddComponent<gameRoot>();
  root.levelManager = &rootObj->AddComponent<LevelManager>();
  root.userData = &rootObj->AddComponent<UserDataStorage>();
  root.musicManager = &rootObj->AddComponent<MusicManager>();

  engine::Object* uiObj = app.CreateObject("UIMain");
  auto& ui = uiObj->AddComponent<UIMain>();
  ui.tipsUI = &uiObj->CreateChild("tipsUI")->AddComponent<TipsUI>();
  ui.tipsUI->GetObject().SetActive(false);
  engine::Object* gameUiObj = uiObj->CreateChild("gameUI");
  auto& gameUI = gameUiObj->AddComponent<GameUI>();

  MazeGameManager& maze = CreateMazeScene(app);
  root.mazeGame = &maze;
  maze.InitLevels();

  auto& scene = gameUiObj->AddComponent<MazePlayScene>();
  // Filled in after AddComponent, in time because Start runs from App::Step.
  scene.maze_ = &maze;
  scene.gameUI_ = &gameUI;
  scene.levels_ = root.levelManager;
  scene.autoplayLevels_ = autoplayLevels;
  const engine::Color ink = engine::Color::Rgb(0x2f3a5f);
  AddText(*gameUiObj, "title", "滚动涂色", 720, 2330, 150, ink, true);
  scene.levelLabel_ = &AddText(*gameUiObj, "levelText", "", 720, 2130, 72, ink, true);
  scene.hint_ = &AddText(*gameUiObj, "hint", "滑动屏幕，小球一路滚到墙边，把地面涂满颜色", 720, 260,
                         48, engine::Color::Rgb(0x6b7794), false);
  ui.AddCurrentPanel("gameUI");
  return scene;
}

void MazePlayScene::Start() {
  OnScreenResized();
  // Must be set before the first Update: with playing_ still 0, a game that starts at level 5
  // would count a win at once.
  playing_ = levels_->curLevel;
  gameUI_->LevelStart();
  if (autoplayLevels_ > 0) StartRoutine(Autoplay());
}

void MazePlayScene::OnScreenResized() {
  engine::App& app = GetApp();
  if (UIMain::inst)
    UIMain::inst->curSize =
        static_cast<float>(app.ScreenWidth()) / static_cast<float>(app.ScreenHeight());
}

void MazePlayScene::Update() {
  levelLabel_->text = gameUI_->levelText;
  if (levels_->curLevel != playing_) {
    // The board was painted out: on to the next one after a moment.
    playing_ = levels_->curLevel;
    ++levelsWon_;
    hint_->text = "太棒了！下一关马上开始";
    StartRoutine(NextLevel());
  }
}

engine::Routine MazePlayScene::NextLevel() {
  co_await engine::WaitSeconds(kNextLevelDelay);
  hint_->text = "滑动屏幕，小球一路滚到墙边，把地面涂满颜色";
  gameUI_->LevelStart();
}

engine::Routine MazePlayScene::SwipeOnce(Dir dir) {
  engine::Input& input = GetApp().GetInput();
  const engine::Vec2 from{GetApp().ScreenWidth() * 0.5f, GetApp().ScreenHeight() * 0.5f};
  // On a 1080 by 1920 screen a step with dr 1 swipes from (540, 960) to (540, 800), which is
  // downwards.
  const GridStep step = DirStep(dir);
  // Screen y grows upwards while rows grow downwards.
  const engine::Vec2 to{from.x + 160.f * static_cast<float>(step.dc),
                        from.y - 160.f * static_cast<float>(step.dr)};
  // Routines tick after the updates of a frame, so each finger event is first seen by the next
  // frame's updates. The wait after each one keeps down, move and up in separate frames.
  input.FingerDown(0, from);
  co_await engine::NextFrame();
  input.FingerMove(0, to);
  co_await engine::NextFrame();
  input.FingerUp(0, to);
  co_await engine::NextFrame();
}

engine::Routine MazePlayScene::Autoplay() {
  while (levelsWon_ < autoplayLevels_) {
    // curLevel moves on before NextLevel deals the new board, so the level number alone does not
    // tell that the board is ready to solve.
    co_await engine::WaitUntil([this] { return !maze_->isFinishGame && !maze_->isMove; });
    const int level = levels_->curLevel;
    auto moves = MazeSolver::Solve(maze_->curData);
    if (!moves) {
      spdlog::error("autoplay: level {} has no solution", level);
      break;
    }
    for (Dir d : *moves) {
      co_await SwipeOnce(d);
      co_await engine::WaitUntil([this] { return !maze_->isMove; });
      // The board was won before the list ran out; the remaining moves belong to the old board.
      if (levels_->curLevel != level) break;
    }
    co_await engine::WaitUntil([this, level] { return levels_->curLevel != level; });
  }
  // Let the last won board show for a moment.
  co_await engine::WaitSeconds(0.5);
  // Also reached when a level has no solution. A quit guard, if set, can still refuse.
  GetApp().Quit();
}

}  // namespace desktop
