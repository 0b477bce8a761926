#include "game/config/UIUpdate.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

UIUpdate* UIUpdate::inst = nullptr;

void UIUpdate::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

void UIUpdate::InitUpdate(const std::string& store) {
  // The version check and the announcement come with the update screen.
  ttupdate = store;
  RegisterPanel();
}
