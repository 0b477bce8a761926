// The daily check-in panel ("dailyUI"): the seven-day check-in row and today's packet. Reached
// through Instance. For now only opening it is here (it registers the panel); the days and the
// check-in come with the check-in screen.
#pragma once

#include <string>

#include "game/app/UIPanel.h"

class DailyUI : public UIPanel<DailyUI> {
 public:
  DailyUI() : UIPanel<DailyUI>("dailyUI") {}

  // How the panel was opened ("manual" by a button, "auto" by the game screen's start).
  std::string enterMode;

  // Opens the panel.
  void InitDailyUI(const std::string& type);
};
