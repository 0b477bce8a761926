#include "game/maze/LevelManager.h"

#include "game/player/UserDataStorage.h"

void LevelManager::SetToNextLevel() {
  curLevel += 1;
  UserDataStorage* record = UserDataStorage::inst;
  if (record && record->curLevel < curLevel) {
    record->curLevel = curLevel;
    record->curLevel_Copy = curLevel;
    record->curLevel_Copy2 = curLevel;
  }
}
