/*
 * Works out what an achievement row shows from the player record and the number of ladder steps
 * already claimed. The static functions hold the rules and need no row, so the panel can also ask
 * CanClaim for its tip. Refresh combines them and hands the result to Paint.
 */
#include "game/tasks/AchieveOne.h"

#include "game/player/UserDataStorage.h"

int32_t AchieveOne::ValueOf(int32_t index) {
  const UserDataStorage* record = UserDataStorage::inst;
  if (!record) return 0;
  switch (index) {
    case 0:
      // The current level is not passed yet: at level 5 the counter is 4.
      return record->curLevel - 1;
    case 1:
      return record->totalWatchVideo;
    case 2:
      return record->totalSkipLevelNum;
    case 3:
      return record->totalPiggyGetNum;
    case 4:
      return record->checkInDays;
    default:
      return 0;
  }
}

bool AchieveOne::Finished(const AchieveItem& achieve, int32_t step) {
  // With targets 10, 20, 30, steps 0 and 1 are open and step 2 is finished. An empty ladder is
  // finished at once.
  return static_cast<size_t>(step) + 1 >= achieve.completeNum.size();
}

int32_t AchieveOne::TargetOf(const AchieveItem& achieve, int32_t step) {
  const auto& ladder = achieve.completeNum;
  if (ladder.empty()) return 0;
  // Finished also keeps the index inside the ladder; `step` must not be negative.
  return Finished(achieve, step) ? ladder.back() : ladder[static_cast<size_t>(step)];
}

bool AchieveOne::CanClaim(const AchieveItem& achieve, int32_t step) {
  return !Finished(achieve, step) && ValueOf(achieve.index) >= TargetOf(achieve, step);
}

std::string AchieveOne::TitleOf(const AchieveItem& achieve, int32_t target) {
  std::string title;
  const std::string number = std::to_string(target);
  for (char c : achieve.title) {
    if (c == 'x')
      title += number;
    else
      title += c;
  }
  return title;
}

void AchieveOne::InitAchieveOne(const AchieveItem& achieve, int32_t step) {
  item = achieve;
  Refresh(step);
}

void AchieveOne::Refresh(int32_t step) {
  const int32_t target = TargetOf(item, step);
  if (Finished(item, step)) {
    Paint(TitleOf(item, target), target, target, true, false, true);
    return;
  }
  const bool claimable = CanClaim(item, step);
  Paint(TitleOf(item, target), ValueOf(item.index), target, false, claimable, !claimable);
}
