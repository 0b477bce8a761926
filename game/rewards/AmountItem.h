// One withdrawal tier of the wallet: how far the balance has come towards it and how many
// withdrawals are left today.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "game/server/AccountRecords.h"

class AmountItem : public engine::Component {
 public:
  WithdrawRecords record;
  // The balance reaches the tier; withdrawals are left.
  bool isEnough = false;
  bool hasTimes = true;
  std::string conditionText;
  // Picture and state of the withdraw button: "canGet" or "canotGet".
  std::string withdrawImg = "canGet";
  bool withdrawBtnInteractable = true;

  // The tier's remaining withdrawals of today from the server.
  void RefreshWithdrawTimes(int32_t times);
};
