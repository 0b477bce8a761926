#include "game/rewards/DailyUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

void DailyUI::InitDailyUI(const std::string& type) {
  // The days, the check-in button and the close buttons come with the check-in screen.
  enterMode = type;
  RegisterPanel();
}
