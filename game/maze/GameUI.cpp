#include "game/maze/GameUI.h"

#include "engine/App.h"
#include "game/app/TipsUI.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"

GameUI* GameUI::Instance = nullptr;

void GameUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void GameUI::LevelStart() {
  LevelManager* levels = gameRoot::inst->levelManager;
  MazeGameManager* maze = gameRoot::inst->mazeGame;
  if (static_cast<size_t>(levels->curLevel) > maze->levelDatas.size()) {
    TipsUI::ShowTips("开发中,敬请期待!", true);
    return;
  }
  maze->OnCreatMap();
  levelText = "关卡 " + std::to_string(levels->curLevel);
  levelStartTime = GetApp().Time();
}

void GameUI::ShowLevelComplete() {
  // The pass-level red packet and the level reports follow here once those panels exist.
  gameRoot::inst->levelManager->SetToNextLevel();
}
