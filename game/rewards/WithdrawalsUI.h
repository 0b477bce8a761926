// The withdrawal history panel ("withdrawsUI"), one page at a time. Reached through Instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/server/AccountRecords.h"

class WithdrawalsUI : public engine::Component {
 public:
  static WithdrawalsUI* Instance;

  void Awake() override;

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
