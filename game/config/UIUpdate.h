// The update panel ("updateUI"): tells the player a newer version is out and sends them to the
// store. Reached through inst. For now opening it only keeps the store and registers the panel;
// the version comparison, the announcement and the buttons come with the update screen.
#pragma once

#include <string>

#include "game/app/UIPanelBase.h"

class UIUpdate : public UIPanelBase {
 public:
  UIUpdate() : UIPanelBase("updateUI") {}
  static UIUpdate* inst;

  void Awake() override;

  // The store package chosen by the ad SDK's store check; empty when none.
  std::string ttupdate;

  void InitUpdate(const std::string& ttupdate);
};
