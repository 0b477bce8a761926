// The withdrawal history panel ("withdrawsUI"): one page of past withdrawals at a time, each
// row with its state, time and amount, and the page buttons. Reached through Instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/UIPanel.h"
#include "game/server/AccountRecords.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class WithdrawalsUI : public UIPanel<WithdrawalsUI> {
 public:
  WithdrawalsUI() : UIPanel<WithdrawalsUI>("withdrawsUI") {}

  // One shown row: "状态:" + remark, the time, "{0}元".
  struct Row {
    std::string state, time, amount;
  };
  // The rows the page shows, in order (kept also without a layout).
  std::vector<Row> list;
  int32_t curPage = 1;
  // Records per page.
  int32_t pageCount = 5;
  // "curPage/pages", or "0/0" without any page; and which page buttons take taps.
  std::string pageText = "0/0";
  bool preEnabled = false;
  bool nextEnabled = false;
  bool inited = false;

  // Elements of the layout (null when the panel runs without one). A row item is an element
  // "item0" .. with the texts "stateText", "timeText" and "amountText".
  struct RowItem {
    engine::Object* obj = nullptr;
    engine::ui::Text* state = nullptr;
    engine::ui::Text* time = nullptr;
    engine::ui::Text* amount = nullptr;
  };
  std::vector<RowItem> rowItems;
  engine::ui::Button* preBtn = nullptr;
  engine::ui::Button* nextBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* pageTextLabel = nullptr;
  // Shown while the page has no rows.
  engine::Object* emptyText = nullptr;

  void Awake() override;

  // Opens the records at page 1.
  void InitWithdrawalsUI();
  // Shows a page of records (the page counts come from the network manager's last page).
  void CreatOrRefreshItems(const std::vector<Record>& records);

  // Button handlers.
  void OnClickPre();
  void OnClickNext();
  void OnClickClose();

 private:
  void WireButtons();
  void RequestPage();
  void ShowPageButtons(int32_t pages);
};
