/*
 * Keeps the level counter in step with the player's record: loading takes the larger of two stored
 * numbers, and winning raises the counter first and then the record.
 */
#include "game/maze/LevelManager.h"

#include <algorithm>

#include "game/analytics/CAnalytics.h"
#include "game/player/UserDataStorage.h"

void LevelManager::LoadCurLevel() {
  if (UserDataStorage* record = UserDataStorage::inst)
    curLevel = std::max(record->curLevel, record->curLevel_Copy2);
}

void LevelManager::SetToNextLevel() {
  if (CAnalytics::inst) CAnalytics::inst->OnLogAdjustUserLevel(curLevel);
  UserDataStorage* record = UserDataStorage::inst;
  if (record) record->todayPassLevels.push_back(curLevel);
  curLevel += 1;
  if (!record) return;
  // Winning a level below the stored one leaves the record's level as it is.
  if (record->curLevel < curLevel) {
    record->curLevel = curLevel;
    record->curLevel_Copy = curLevel;
    record->curLevel_Copy2 = curLevel;
    record->SaveUserLevelToServer();
  }
  record->SaveUserContentsToNetwork();
}
