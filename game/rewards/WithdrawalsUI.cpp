/*
 * Shows the withdrawal history page by page. Opening the panel or tapping a page button sets
 * curPage and asks the NetworkManager for that page; the records come back through
 * CreatOrRefreshItems, which fills the rows, the page text and the button states. The page total
 * is read from the NetworkManager's stored records and not from the argument, so those must be up
 * to date before the rows are refreshed.
 */
#include "game/rewards/WithdrawalsUI.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/MusicManager.h"
#include "game/app/UIMain.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"

namespace {

constexpr const char* kPlace = "withdraw_record";

}  // namespace

void WithdrawalsUI::Awake() {
  UIPanel<WithdrawalsUI>::Awake();
  // Rows are collected until the first missing number, so the layout has to count from item0
  // without gaps.
  for (int k = 0;; ++k) {
    engine::Object* obj = FindObject("item" + std::to_string(k));
    if (!obj) break;
    rowItems.push_back({obj, engine::ui::FindElement<engine::ui::Text>(*obj, "stateText"),
                        engine::ui::FindElement<engine::ui::Text>(*obj, "timeText"),
                        engine::ui::FindElement<engine::ui::Text>(*obj, "amountText")});
  }
  preBtn = Find<engine::ui::Button>("preBtn");
  nextBtn = Find<engine::ui::Button>("nextBtn");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  pageTextLabel = Find<engine::ui::Text>("pageText");
  emptyText = FindObject("emptyText");
}

void WithdrawalsUI::WireButtons() {
  // The panel can be opened many times; a second listener would turn two pages with one tap.
  if (inited) return;
  inited = true;
  if (preBtn) preBtn->onClick.AddListener([this] { OnClickPre(); });
  if (nextBtn) nextBtn->onClick.AddListener([this] { OnClickNext(); });
  if (closeBtn) closeBtn->onClick.AddListener([this] { OnClickClose(); });
}

void WithdrawalsUI::InitWithdrawalsUI() {
  WireButtons();
  GetObject().SetActive(true);
  // Set before RequestPage, which sends curPage.
  curPage = 1;
  RequestPage();
  if (UIMain::inst) UIMain::inst->endPos.push_back(kPlace);
  RegisterPanel();
}

void WithdrawalsUI::RequestPage() {
  if (NetworkManager::inst) NetworkManager::inst->GetWithdrawalsRecord(curPage, pageCount);
  if (UIMain::inst) UIMain::inst->ShowLoadUI(true);
}

void WithdrawalsUI::CreatOrRefreshItems(const std::vector<Record>& records) {
  list.clear();
  for (const Record& r : records)
    list.push_back({"状态:" + r.remark, r.dateTimes, CFunc::NumberText(r.cashAmount) + "元"});
  // Spare rows are hidden: 3 records in 5 rows leave the last two off. Records beyond the rows
  // stay in list without being shown.
  for (size_t k = 0; k < rowItems.size(); ++k) {
    RowItem& row = rowItems[k];
    const bool shown = k < list.size();
    row.obj->SetActive(shown);
    if (!shown) continue;
    if (row.state) row.state->text = list[k].state;
    if (row.time) row.time->text = list[k].time;
    if (row.amount) row.amount->text = list[k].amount;
  }
  if (emptyText) emptyText->SetActive(list.empty());
  const NetworkManager* net = NetworkManager::inst;
  const int32_t pages = net && net->withdrawalsRecords ? net->withdrawalsRecords->pages : 0;
  pageText = pages <= 0 ? "0/0" : std::to_string(curPage) + "/" + std::to_string(pages);
  if (pageTextLabel) pageTextLabel->text = pageText;
  ShowPageButtons(pages);
}

// On page 1 of 3 only next is enabled, on page 2 both are; with one page or none, neither.
void WithdrawalsUI::ShowPageButtons(int32_t pages) {
  preEnabled = pages > 1 && curPage > 1;
  nextEnabled = pages > 1 && curPage < pages;
  if (preBtn) preBtn->interactable = preEnabled;
  if (nextBtn) nextBtn->interactable = nextEnabled;
}

void WithdrawalsUI::OnClickPre() {
  // On page 1 the number stays and the same page is asked for again.
  if (curPage > 1) --curPage;
  RequestPage();
  MusicManager::PlayUIClick();
}

void WithdrawalsUI::OnClickNext() {
  const NetworkManager* net = NetworkManager::inst;
  const int32_t pages = net && net->withdrawalsRecords ? net->withdrawalsRecords->pages : 0;
  // The limit is the total from the last stored records; on the last page, or with no records
  // stored, the current page is simply requested again.
  if (pages >= curPage + 1) ++curPage;
  RequestPage();
  MusicManager::PlayUIClick();
}

void WithdrawalsUI::OnClickClose() {
  GetObject().SetActive(false);
  MusicManager::PlayUIClick();
  // Takes back the place that InitWithdrawalsUI added to endPos.
  UIMain::RemovePlace(kPlace);
  UnregisterPanel();
}
