#include "game/rewards/AmountItem.h"

void AmountItem::RefreshWithdrawTimes(int32_t times) {
  conditionText = "剩余" + std::to_string(times) + "次";
  hasTimes = times > 0;
  withdrawImg = hasTimes ? "canGet" : "canotGet";
  withdrawBtnInteractable = hasTimes;
}
