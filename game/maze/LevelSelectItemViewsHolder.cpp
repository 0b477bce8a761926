/*
 * Looks up a cell's level button below its root, leaving the pointer null when the root, the child
 * or the component is absent.
 */
#include "game/maze/LevelSelectItemViewsHolder.h"

#include "engine/Object.h"
#include "game/maze/LevelSelectBtn.h"

void LevelSelectItemViewsHolder::CollectViews(engine::Object* cellRoot) {
  root = cellRoot;
  engine::Object* btn = cellRoot ? cellRoot->FindChild("levelSelctBtn") : nullptr;
  levelSelectBtn = btn ? btn->GetComponent<LevelSelectBtn>() : nullptr;
}
