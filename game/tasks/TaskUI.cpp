#include "game/tasks/TaskUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

TaskUI* TaskUI::Instance = nullptr;

void TaskUI::Awake() {
  RegisterInstance(Instance, InstanceRule::KeepFirst);
}

void TaskUI::InitTaskUI() {
  // The tabs, rows and close buttons come with the tasks screen.
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("taskUI");
}
