#include "game/app/gameRoot.h"

#include "engine/App.h"

gameRoot* gameRoot::inst = nullptr;

void gameRoot::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}
