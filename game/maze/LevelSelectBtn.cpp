/*
 * Turns a level number into one of three states by comparing it with the level being played, and
 * uses that state for both the picture and the tap. Binding sets the number and redraws; a tap
 * works the state out again instead of relying on what was last drawn.
 */
#include "game/maze/LevelSelectBtn.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/MusicManager.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/LevelSelectUI.h"

namespace {
// Without a root or level manager this gives 1, so cell 1 reads as in progress and the rest as
// locked.
int32_t CurLevel() {
  return gameRoot::inst && gameRoot::inst->levelManager ? gameRoot::inst->levelManager->curLevel
                                                        : 1;
}
}  // namespace

void LevelSelectBtn::Awake() {
  btnImg = GetObject().GetComponent<engine::ui::Image>();
  selectBtn = GetObject().GetComponent<engine::ui::Button>();
  levelNumText = Find<engine::ui::Text>("levelNumText");
}

LevelSelectBtn::State LevelSelectBtn::CurrentState() const {
  const int32_t cur = CurLevel();
  if (levelIndex > cur) return State::Locked;
  if (levelIndex == cur) return State::InProgress;
  return State::Finished;
}

void LevelSelectBtn::InitSelectBtn(int32_t index) {
  levelIndex = index + 1;
  // A recycled cell is bound many times, so the listener is added once; it reads levelIndex when
  // tapped and so follows later bindings.
  if (!inited) {
    inited = true;
    if (selectBtn) selectBtn->onClick.AddListener([this] { OnClickSelect(); });
  }
  RefreshState();
}

void LevelSelectBtn::RefreshState() {
  const State state = CurrentState();
  if (btnImg)
    btnImg->SetSprite(state == State::Locked       ? locked
                      : state == State::InProgress ? inProgress
                                                   : finished);
  if (levelNumText) {
    levelNumText->text = std::to_string(levelIndex);
    // The number is visible on locked cells only.
    levelNumText->GetObject().SetActive(state == State::Locked);
  }
}

void LevelSelectBtn::OnClickSelect() {
  MusicManager::PlayUIClick();
  switch (CurrentState()) {
    case State::InProgress:
      if (LevelSelectUI::Instance) LevelSelectUI::Instance->EnterCurrentLevel();
      break;
    case State::Locked:
      LevelSelectUI::ShowLevelTips(1);
      break;
    case State::Finished:
      LevelSelectUI::ShowLevelTips(2);
      break;
  }
}
