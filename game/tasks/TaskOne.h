// A daily-task row of the task panel: one of the five goals of the day, claimable for a red
// packet once reached, and claimed at most once a day.
#pragma once

#include <cstdint>

#include "game/tasks/TaskRecords.h"
#include "game/tasks/TaskRow.h"

class TaskOne : public TaskRow {
 public:
  TaskItem item;

  // The goal's progress today from the player record: 0 always reached (1), 1 checked in today
  // (1 or 0), 2 levels passed today, 3 rewarded videos watched today, 4 levels skipped today.
  static int32_t ValueOf(int32_t index);
  // The goal's target: 1 for goals 0 and 1, which show "1/1" or "0/1"; the item's otherwise.
  static int32_t TargetOf(const TaskItem& item);
  static bool Reached(const TaskItem& item);

  // Binds the row to a goal and draws it.
  void InitTaskOne(const TaskItem& task, bool claimedToday);
  // Draws the row: claimed today (the mark, no button, a full bar) or its progress with the
  // claim button once reached and the go button before.
  void Refresh(bool claimedToday);
};
