#include "game/rewards/VerificationUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

VerificationUI* VerificationUI::inst = nullptr;

void VerificationUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

void VerificationUI::InitValue(float prog) {
  visible = true;
  wrongNum = 0;
  finalValue = prog;
  noActionTimer = 30;
  RegisterPanel();
}
