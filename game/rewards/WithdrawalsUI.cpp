#include "game/rewards/WithdrawalsUI.h"

#include "engine/App.h"
#include "game/util/CFunc.h"

void WithdrawalsUI::CreatOrRefreshItems(const std::vector<Record>& records) {
  list.clear();
  for (const Record& r : records) {
    list.push_back({"状态:" + r.remark, r.dateTimes, CFunc::NumberText(r.cashAmount) + "元"});
  }
}
