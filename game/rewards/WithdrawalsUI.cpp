#include "game/rewards/WithdrawalsUI.h"

#include <charconv>

#include "engine/App.h"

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
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r.cashAmount);
    const std::string amount = ec == std::errc() ? std::string(buf, end) : "0";
    list.push_back({"状态:" + r.remark, r.dateTimes, amount + "元"});
  }
}
