#include "game/config/UIUpdate.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

UIUpdate* UIUpdate::inst = nullptr;

void UIUpdate::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void UIUpdate::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void UIUpdate::InitUpdate(const std::string& store) {
  // The version check and the announcement come with the update screen.
  ttupdate = store;
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("updateUI");
}
