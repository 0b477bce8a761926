/*
 * Measures a daily goal against the player record and draws its row. Reached compares ValueOf with
 * TargetOf, and Refresh uses the same pair, so the claim button and the numbers agree. Without a
 * player record, the goals that read it count as 0.
 */
#include "game/tasks/TaskOne.h"

#include "game/player/UserDataStorage.h"

int32_t TaskOne::ValueOf(int32_t index) {
  const UserDataStorage* record = UserDataStorage::inst;
  switch (index) {
    case 0:
      return 1;
    case 1:
      return record && record->isTodayCheck ? 1 : 0;
    case 2:
      return record ? static_cast<int32_t>(record->todayPassLevels.size()) : 0;
    case 3:
      return record ? record->todayWatchVideo : 0;
    case 4:
      return record ? record->todaySkipLevelNum : 0;
    default:
      return 0;
  }
}

int32_t TaskOne::TargetOf(const TaskItem& task) {
  // Goals 0 and 1 are yes-or-no, so their `completeNum` is ignored here.
  return task.index == 0 || task.index == 1 ? 1 : task.completeNum;
}

bool TaskOne::Reached(const TaskItem& task) {
  return ValueOf(task.index) >= TargetOf(task);
}

void TaskOne::InitTaskOne(const TaskItem& task, bool claimedToday) {
  item = task;
  Refresh(claimedToday);
}

void TaskOne::Refresh(bool claimedToday) {
  if (claimedToday) {
    // Claimed: the target shown over itself, as the item gives it.
    Paint(item.title, item.completeNum, item.completeNum, true, false, false);
    return;
  }
  // An unclaimed row shows exactly one button, either claim or go.
  const bool reached = Reached(item);
  Paint(item.title, ValueOf(item.index), TargetOf(item), false, reached, !reached);
}
