// The withdrawal history panel ("withdrawsUI"), one page at a time. Reached through Instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/UIPanel.h"
#include "game/server/AccountRecords.h"

class WithdrawalsUI : public UIPanel<WithdrawalsUI> {
 public:
  WithdrawalsUI() : UIPanel<WithdrawalsUI>("withdrawsUI") {}

  // One shown row: "状态:" + remark, the time, "{0}元".
  struct Row {
    std::string state, time, amount;
  };
  std::vector<Row> list;
  int32_t curPage = 1;
  // Records per page.
  int32_t pageCount = 5;

  // Rebuilds the rows from a page of records.
  void CreatOrRefreshItems(const std::vector<Record>& records);
};
