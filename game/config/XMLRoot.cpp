#include "game/config/XMLRoot.h"

#include "engine/App.h"

XMLRoot* XMLRoot::inst = nullptr;

void XMLRoot::Awake() {
  inst = this;
  GetApp().ClearOnTeardown(inst);
  // Until a reply sets it, the reference is the local clock at creation, so the game's clock
  // runs on from the device's.
  serverTime = GetApp().Now();
  startTime = GetApp().Time();
}

void XMLRoot::OnDestroy() {
  if (inst == this) inst = nullptr;
}
