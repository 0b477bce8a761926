#include "game/maze/LevelSelectUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

LevelSelectUI* LevelSelectUI::Instance = nullptr;

void LevelSelectUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void LevelSelectUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelSelectUI::InitLevelSelect() {
  // The grid and its buttons follow with the level select's layout.
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("levelSelectUI");
}

void LevelSelectUI::ShowRedPacketEffect() {}
