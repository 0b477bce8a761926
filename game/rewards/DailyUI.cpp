#include "game/rewards/DailyUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

DailyUI* DailyUI::Instance = nullptr;

void DailyUI::Awake() {
  RegisterInstance(Instance, InstanceRule::KeepFirst);
}

void DailyUI::InitDailyUI(const std::string& type) {
  // The days, the check-in button and the close buttons come with the check-in screen.
  enterMode = type;
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("dailyUI");
}
