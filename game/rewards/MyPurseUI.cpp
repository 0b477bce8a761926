#include "game/rewards/MyPurseUI.h"

#include <fmt/format.h>

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/server/NetworkManager.h"

void MyPurseUI::RefreshAmouont() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  curRedNumText = std::to_string(record->userCoinsNum);
  amountText = fmt::format("约{:.2f}元", record->userAmount);
}

void MyPurseUI::RefreshWithdrawDic() {
  if (!NetworkManager::inst) return;
  for (AmountItem* item : amountItems)
    if (item)
      NetworkManager::inst->GetWithdrawTimes(item->record.withdrawCode, item->record.sequence);
}

void MyPurseUI::RetryToWithdraw() {
  if (curChooseWithdrawRecords && NetworkManager::inst)
    NetworkManager::inst->CreatWithdraw(*curChooseWithdrawRecords);
}

void MyPurseUI::InitMyPurseUI() {
  // The tiers, the withdrawal button and the close buttons come with the wallet screen.
  RegisterPanel();
}
