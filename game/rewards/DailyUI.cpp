#include "game/rewards/DailyUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

DailyUI* DailyUI::Instance = nullptr;

void DailyUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void DailyUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void DailyUI::InitDailyUI(const std::string& type) {
  // The days, the check-in button and the close buttons come with the check-in screen.
  enterMode = type;
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("dailyUI");
}
