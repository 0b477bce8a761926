#include "game/maze/GameUI.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/App.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"

GameUI* GameUI::Instance = nullptr;

void GameUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void GameUI::InitGameUI(bool) {
  // The full set-up (buttons, level select, gates) follows with the game screen's layout.
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("gameUI");
}

void GameUI::ShowRedPacketEffect() {}

void GameUI::LevelStart() {
  LevelManager* levels = gameRoot::inst->levelManager;
  MazeGameManager* maze = gameRoot::inst->mazeGame;
  if (static_cast<size_t>(levels->curLevel) > maze->levelDatas.size()) {
    TipsUI::ShowTips("开发中,敬请期待!", true);
    return;
  }
  maze->OnCreatMap();
  levelText = "关卡 " + std::to_string(levels->curLevel);
  levelStartTime = GetApp().Time();
}

void GameUI::ShowLevelComplete() {
  // The pass-level red packet and the level reports follow here once those panels exist.
  gameRoot::inst->levelManager->SetToNextLevel();
}

void GameUI::Update() {
  if (needRequest && GetApp().Time() - preRequestPlayListTime >= kPlayListRequestSpacing &&
      NetworkManager::inst) {
    NetworkManager::inst->GetWithdrawPlayList();
    preRequestPlayListTime = GetApp().Time();
    needRequest = false;
  }
}

void GameUI::RefreshUserInfo() {
  const float amount = UserDataStorage::inst ? UserDataStorage::inst->userAmount : 0.f;
  userAccountText = fmt::format("{:.2f}<size=34>元</size>", amount);
}

void GameUI::RefreshUserAmount(float timer) {
  if (!IsActiveAndEnabled()) return;
  StartRoutine(RefreshUserAmountAfter(timer));
}

engine::Routine GameUI::RefreshUserAmountAfter(float timer) {
  co_await engine::WaitUntil([this] { return canRefreshUserAmount; });
  co_await engine::WaitSeconds(timer);
  RefreshUserInfo();
}

void GameUI::ShowNotice() {
  NetworkManager* net = NetworkManager::inst;
  if (!net || !net->withdrawPlayLists || net->withdrawPlayLists->empty()) {
    noticeShown = false;
    needRequest = true;
    return;
  }
  const WithdrawPlayList& first = net->withdrawPlayLists->front();
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, first.cashAmount);
  const std::string amount = ec == std::errc() ? std::string(buf, end) : "0";
  noticeShown = true;
  noticeText1 = fmt::format(" <color=#ffde00>{0}</color> 成功提现<color=#ffde00>{1}</color>元!",
                            first.userName, amount);
}

void GameUI::NeedRequest() {
  noticeShown = false;
  needRequest = true;
}
