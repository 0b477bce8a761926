// An achievement row of the task panel: a lifetime counter with a ladder of targets, each step
// but the last claimable for a red packet once the counter reaches it.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasks/TaskRecords.h"
#include "game/tasks/TaskRow.h"

class AchieveOne : public TaskRow {
 public:
  AchieveItem item;

  // The counter from the player record: 0 levels passed, 1 rewarded videos watched, 2 levels
  // skipped, 3 piggy-bank takes, 4 check-in days.
  static int32_t ValueOf(int32_t index);
  // With `step` ladder steps claimed: finished once step + 1 reaches the ladder's length (its
  // last target is never offered); the target of the step otherwise.
  static bool Finished(const AchieveItem& achieve, int32_t step);
  static int32_t TargetOf(const AchieveItem& achieve, int32_t step);
  static bool CanClaim(const AchieveItem& achieve, int32_t step);
  // The title with every "x" replaced by the target.
  static std::string TitleOf(const AchieveItem& achieve, int32_t target);

  // Binds the row to an achievement and draws it.
  void InitAchieveOne(const AchieveItem& achieve, int32_t step);
  // Draws the row for `step` steps claimed: finished (the mark, the go button, a full bar at the
  // last target) or the next target's progress with the claim or the go button.
  void Refresh(int32_t step);
};
