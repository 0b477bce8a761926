#include "game/rewards/WithdrawalsUI.h"

#include "engine/App.h"
#include "game/util/CFunc.h"

WithdrawalsUI* WithdrawalsUI::Instance = nullptr;

void WithdrawalsUI::Awake() {
  if (Instance) return;
  Instance = this;
  GetApp().ClearOnTeardown(Instance);
}

void WithdrawalsUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WithdrawalsUI::CreatOrRefreshItems(const std::vector<Record>& records) {
  list.clear();
  for (const Record& r : records) {
    list.push_back({"状态:" + r.remark, r.dateTimes, CFunc::NumberText(r.cashAmount) + "元"});
  }
}
