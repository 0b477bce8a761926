#include "game/player/UserDataStorage.h"

#include "engine/App.h"

UserDataStorage* UserDataStorage::inst = nullptr;

void UserDataStorage::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}
