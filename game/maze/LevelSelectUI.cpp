/*
 * Opens the level list in place of the in-level view and hands control back when the current level
 * is tapped. Awake finds the views and makes sure the grid object has an adapter; InitLevelSelect,
 * which may run many times, wires the buttons and fills the grid once, then refreshes and scrolls
 * on each opening. Cells call back through Instance to enter a level or show a tip. The level
 * count comes from the maze manager and the current level from the level manager.
 */
#include "game/maze/LevelSelectUI.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/account/SelfSettingUI.h"
#include "game/app/MusicManager.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/LevelSelectGridAdapter.h"
#include "game/maze/MazeGameManager.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/tasks/TaskUI.h"

LevelSelectUI* LevelSelectUI::Instance = nullptr;

namespace {

// The singleton is asked only when there is no root; a root without a maze manager counts as 0
// levels.
int32_t LevelCount() {
  MazeGameManager* maze = gameRoot::inst ? gameRoot::inst->mazeGame : MazeGameManager::inst;
  return maze ? static_cast<int32_t>(maze->levelDatas.size()) : 0;
}

int32_t CurLevel() {
  return gameRoot::inst && gameRoot::inst->levelManager ? gameRoot::inst->levelManager->curLevel
                                                        : 1;
}

}  // namespace

void LevelSelectUI::Awake() {
  RegisterInstance(Instance, InstanceRule::KeepFirst);
  settingBtn = Find<engine::ui::Button>("settingBtn");
  withdrawBtn = Find<engine::ui::Button>("withdrawBtn");
  piggyBankBtn = Find<engine::ui::Button>("piggyBankBtn");
  taskBtn = Find<engine::ui::Button>("taskBtn");
  dailyBtn = Find<engine::ui::Button>("dailyBtn");
  userAmount_Text = Find<engine::ui::Text>("userAmount_Text");
  piggyTime_Text = Find<engine::ui::Text>("piggyTime_Text");
  notice_Obj = FindObject("notice_Obj");
  notice_Text = Find<engine::ui::Text>("notice_Text");
  noticeText_Rect = Find<engine::ui::RectTransform>("notice_Text");
  noticeMask = Find<engine::ui::RectTransform>("noticeMask");
  sizeFitter = Find<engine::ui::ContentSizeFitter>("notice_Text");
  effectTarget = FindObject("effectTarget");
  if (engine::Object* grid = FindObject("detailList")) {
    // The adapter is added here if the layout has none, so detailList is null only when the grid
    // object itself was not found.
    detailList = grid->GetComponent<LevelSelectGridAdapter>();
    if (!detailList) detailList = &grid->AddComponent<LevelSelectGridAdapter>();
  }
}

void LevelSelectUI::InitLevelSelect() {
  // The panel opens repeatedly, and adding the listeners again would run each handler several
  // times per click.
  if (!inited) {
    inited = true;
    if (settingBtn) settingBtn->onClick.AddListener([this] { OnClickSetting(); });
    if (withdrawBtn) withdrawBtn->onClick.AddListener([this] { OnClickWithdraw(); });
    if (piggyBankBtn) piggyBankBtn->onClick.AddListener([this] { OnClickPiggyBank(); });
    if (taskBtn) taskBtn->onClick.AddListener([this] { OnClickTask(); });
    if (dailyBtn) dailyBtn->onClick.AddListener([this] { OnClickDaily(); });
  }
  GetObject().SetActive(true);
  if (GameUI::Instance && GameUI::Instance->mainGameUi)
    GameUI::Instance->mainGameUi->SetActive(false);

  if (detailList && !adapterInited) {
    detailList->StartGrid();
    adapterInited = true;
  }
  if (detailList) {
    // The item list is made on the first opening and not rebuilt, so the levels must be loaded
    // before then. Later openings only have the cells re-read their state, since the items hold
    // nothing but indices.
    if (!hasCreatAdapter) {
      list.clear();
      for (int32_t i = 0; i < LevelCount(); ++i) list.push_back({i});
      detailList->OnDataRetrieved(list);
      hasCreatAdapter = true;
    } else {
      detailList->RefreshVisible();
    }
    ScrollToCurrentLevel();
  }

  RegisterPanel();

  // Both buttons stay hidden until the record has this flag set, and also when there is no record.
  const bool adFreeShown = UserDataStorage::inst && UserDataStorage::inst->hasFristShowAdFree;
  if (taskBtn) taskBtn->GetObject().SetActive(adFreeShown);
  if (dailyBtn) dailyBtn->GetObject().SetActive(adFreeShown);

  // Winning the last level leaves the counter one past the list, where no cell is in progress.
  if (CurLevel() > LevelCount()) TipsUI::ShowTips("开发中,敬请期待!", true);
}

// Rows hold five levels. For c = 12 and n = 23, two rows lie above and there are five in all,
// giving 1 - 654 / (1635 - 72), about 0.58. A multiple of five ends its row, so c = 10 has one row
// above, not two. Levels 1 to 5 are in the first row and give the top.
float LevelSelectUI::ScrollPositionFor(int32_t c, int32_t n) {
  if (c < 6) return 1;
  const int32_t row = c / 5 - (c % 5 == 0 ? 1 : 0);
  const int32_t rows = n / 5 + (n % 5 != 0 ? 1 : 0);
  const float rowHeight = 327.f, offset = 72.f;
  return 1.f -
         static_cast<float>(row) * rowHeight / (static_cast<float>(rows) * rowHeight - offset);
}

// Uses detailList without a check, so the caller must have tested it, as InitLevelSelect does.
void LevelSelectUI::ScrollToCurrentLevel() {
  // The record's level decides the position; the counter stands in only when there is no record.
  const int32_t c = UserDataStorage::inst ? UserDataStorage::inst->curLevel : CurLevel();
  const int32_t n = LevelCount();
  detailList->SetNormalizedPosition(ScrollPositionFor(c, n));
  // The formula counts the view as 72 units high, so the further down the list the current
  // level is, the lower it lands; where its cell would be partly hidden, the list moves just
  // enough to show it whole.
  if (c >= 1 && c <= n) detailList->BringItemIntoView(c - 1);
}

void LevelSelectUI::ShowLevelTips(int32_t type) {
  if (type == 2)
    TipsUI::ShowTips("关卡已完成", true);
  else if (type == 1)
    TipsUI::ShowTips("关卡未解锁", true);
}

// The in-level view is made active before LevelStart is called on it. Without a GameUI the panel
// still closes, but no level starts.
void LevelSelectUI::EnterCurrentLevel() {
  GameUI* game = GameUI::Instance;
  if (game && game->mainGameUi) game->mainGameUi->SetActive(true);
  GetObject().SetActive(false);
  UIMain::RemovePlace("level_select");
  if (game) game->LevelStart();
  UnregisterPanel();
}

void LevelSelectUI::ShowRedPacketEffect() {
  if (GameUI::Instance)
    GameUI::Instance->PlayCouponEffect(effectTarget,
                                       piggyBankBtn ? &piggyBankBtn->GetObject() : nullptr);
}

void LevelSelectUI::OnClickSetting() {
  MusicManager::PlayUIClick();
  if (SelfSettingUI::Instance) SelfSettingUI::Instance->InitSettingUI();
}

void LevelSelectUI::OnClickWithdraw() {
  MusicManager::PlayUIClick();
  if (MyPurseUI::Instance) MyPurseUI::Instance->InitMyPurseUI();
}

void LevelSelectUI::OnClickPiggyBank() {
  MusicManager::PlayUIClick();
  if (PiggyBankUI::inst) PiggyBankUI::inst->InitPuggyBankUI("manual");
}

void LevelSelectUI::OnClickTask() {
  MusicManager::PlayUIClick();
  if (TaskUI::Instance) TaskUI::Instance->InitTaskUI();
}

void LevelSelectUI::OnClickDaily() {
  MusicManager::PlayUIClick();
  if (DailyUI::Instance) DailyUI::Instance->InitDailyUI("manual");
}
