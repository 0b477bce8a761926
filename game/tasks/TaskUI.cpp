#include "game/tasks/TaskUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

TaskUI* TaskUI::Instance = nullptr;

void TaskUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void TaskUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TaskUI::InitTaskUI() {
  // The tabs, rows and close buttons come with the tasks screen.
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("taskUI");
}
