// The tasks panel ("taskUI"): the daily tasks and the achievements, each claimed as a red packet.
// Reached through Instance. For now only opening it is here (it registers the panel); the rows,
// tabs, claims and dots come with the tasks screen.
#pragma once

#include "game/app/UIPanel.h"

class TaskUI : public UIPanel<TaskUI> {
 public:
  TaskUI() : UIPanel<TaskUI>("taskUI") {}

  // Opens the panel on the daily tab.
  void InitTaskUI();
  // Read the task and achievement lists and make their rows: nothing to read yet, so they do
  // nothing until the tasks screen is built.
  void InitTaskJson() {}
  void InitAchieveJson() {}
  // Recomputes the two reminder dots: no dots yet, so nothing to do.
  void CheckState() {}
};
