#include "game/app/UIMain.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Object.h"
#include "game/maze/MazeGameManager.h"

UIMain* UIMain::inst = nullptr;

void UIMain::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
  curSize =
      static_cast<float>(GetApp().ScreenWidth()) / static_cast<float>(GetApp().ScreenHeight());
}

void UIMain::AddCurrentPanel(const std::string& panelName) {
  if (std::find(curPanel.begin(), curPanel.end(), panelName) == curPanel.end())
    curPanel.push_back(panelName);
  UpdateGamePause();
}

void UIMain::RemovePanel(const std::string& panelName) {
  auto it = std::find(curPanel.begin(), curPanel.end(), panelName);
  if (it != curPanel.end()) curPanel.erase(it);
  UpdateGamePause();
}

void UIMain::ShowLoadUI(bool state) {
  if (loadUI) loadUI->SetActive(state);
}

void UIMain::UpdateGamePause() {
  // The board takes swipes exactly while the game screen is the only open panel.
  if (MazeGameManager::inst)
    MazeGameManager::inst->isGamePause = curPanel.size() == 1 && curPanel.front() == "gameUI";
}
