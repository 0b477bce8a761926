// The wallet panel ("purseUI"): the coupon balance, the cash it is worth and the withdrawal
// tiers. Reached through Instance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/app/UIPanel.h"
#include "game/server/AccountRecords.h"

class AmountItem;

class MyPurseUI : public UIPanel<MyPurseUI> {
 public:
  MyPurseUI() : UIPanel<MyPurseUI>("purseUI") {}

  // The tier items, one per tier of the dictionary, in its order.
  std::vector<AmountItem*> amountItems;
  // The tier being withdrawn.
  std::optional<WithdrawRecords> curChooseWithdrawRecords;
  // The balances as shown: coupons, and "约{0}元".
  std::string curRedNumText;
  std::string amountText;

  // Opens the wallet. For now it registers the panel; the rest of opening comes with the
  // wallet screen.
  void InitMyPurseUI();
  // Redraws the balances.
  void RefreshAmouont();
  // Asks again for every tier's remaining withdrawals.
  void RefreshWithdrawDic();
  // Requests the withdrawal of the chosen tier (nothing without one).
  void RetryToWithdraw();
};
