#include "game/tasks/TaskUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

void TaskUI::InitTaskUI() {
  // The tabs, rows and close buttons come with the tasks screen.
  RegisterPanel();
}
