/*
 * Runs the wallet: it shows the balances, builds one item per withdrawal tier and turns a press on
 * a tier into either a tip or a withdrawal. The first opening that finds the server's dictionary
 * creates the items; later openings only refresh them. OnClickTier stores the chosen tier and asks
 * for the captcha, and RetryToWithdraw then sends that stored tier. The tip passes through a wait
 * and a fade, held in tipsRoutine_ and tipsFade_, and HideTips ends whichever of them is running.
 */
#include "game/rewards/MyPurseUI.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/PanelTemplate.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/WithdrawalsUI.h"
#include "game/server/NetworkManager.h"

namespace {

constexpr const char* kPlace = "withdraw";
constexpr const char* kNotEnoughTip = "余额不足,无法提现!";
constexpr const char* kNoTimesTip = "当日次数不够";

}  // namespace

void MyPurseUI::Awake() {
  UIPanel<MyPurseUI>::Awake();
  curRedNumTextLabel = Find<engine::ui::Text>("curRedNumText");
  // The cash beside the coupons (the tier items have texts of that name too).
  if (engine::Object* card = FindObject("balanceCard"))
    amountTextLabel = engine::ui::FindElement<engine::ui::Text>(*card, "amountText");
  noMoneyTips = FindObject("noMoneyTips");
  tipsTextLabel = Find<engine::ui::Text>("tipsText");
  needToKnowObj = FindObject("needToKnowObj");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  recordBtn = Find<engine::ui::Button>("recordBtn");
  ruleBtn = Find<engine::ui::Button>("ruleBtn");
  ruleCloseBtn = Find<engine::ui::Button>("ruleCloseBtn");
  tierList = Find<engine::ui::ScrollRect>("tierList");
  amountItem = FindObject("amountItem");
}

void MyPurseUI::WireButtons() {
  if (inited) return;
  inited = true;
  if (closeBtn) closeBtn->onClick.AddListener([this] { OnClickClose(); });
  if (recordBtn) recordBtn->onClick.AddListener([this] { OnClickRecords(); });
  if (ruleBtn) ruleBtn->onClick.AddListener([this] { OnClickRules(); });
  if (ruleCloseBtn) ruleCloseBtn->onClick.AddListener([this] { OnClickCloseRules(); });
}

void MyPurseUI::InitMyPurseUI() {
  WireButtons();
  GetObject().SetActive(true);
  // Closing the wallet does not clear a tip, so one left from the last visit is removed here
  // before the player sees the panel again.
  HideTips();
  if (!hasCreatItem)
    CreatItems();
  else
    RefreshWithdrawDic();
  RefreshBalances();
  if (UIMain::inst) UIMain::inst->endPos.push_back(kPlace);
  if (CVemora::instance) CVemora::instance->OnShowBanner();
  RegisterPanel();
}

void MyPurseUI::CreatItems() {
  NetworkManager* net = NetworkManager::inst;
  // Without the dictionary (its reply failed) the wallet has no tiers; a later opening tries
  // again once it is there.
  if (!net || !net->withdrawDic) return;
  // Set only once the dictionary is there; setting it before the check above would leave the
  // wallet empty for good, because InitMyPurseUI would then only refresh.
  hasCreatItem = true;
  std::optional<nlohmann::json> layout;
  if (amountItem) {
    layout = PanelTemplate::Layout(GetApp(), "purseUI", "amountItem");
    if (!layout) spdlog::error("wallet: the interface has no tier item template");
  }
  for (size_t i = 0; i < net->withdrawDic->size(); ++i)
    amountItems.push_back(CreatItem((*net->withdrawDic)[i], i, layout ? &*layout : nullptr));
  if (amountItem && amountItem->Parent()) {
    auto* content = amountItem->Parent()->GetComponent<engine::ui::RectTransform>();
    auto* cell = amountItem->GetComponent<engine::ui::RectTransform>();
    if (content && cell) {
      // Rounds up to whole rows: 7 tiers in 3 columns give (7 + 2) / 3 = 3. The last row has no
      // gap below it, so with cells 100 high the content is 3 * 118 - 18 = 336.
      const size_t rows = (amountItems.size() + kColumns - 1) / kColumns;
      const float height =
          rows == 0 ? 0.f : static_cast<float>(rows) * (cell->Size().y + kRowSpacing) - kRowSpacing;
      content->SetSizeWithCurrentAnchors(1, height);
    }
  }
  if (tierList) tierList->SetVerticalNormalizedPosition(1);
}

AmountItem* MyPurseUI::CreatItem(const WithdrawRecords& tier, size_t index,
                                 const nlohmann::json* layout) {
  // Items become siblings of the template inside the list's content; without a template they hang
  // directly on the panel.
  engine::Object* parent = amountItem && amountItem->Parent() ? amountItem->Parent() : &GetObject();
  engine::Object* obj = nullptr;
  if (layout) {
    std::string error;
    obj = engine::ui::BuildLayout(GetApp(), *layout, parent, &error);
    if (!obj) spdlog::error("wallet: a tier item cannot be built: {}", error);
  }
  // Without a layout the item still keeps its state and answers its replies.
  if (!obj) obj = parent->CreateChild("amountItem");
  obj->SetName("amountItem" + std::to_string(index + 1));
  // Rows of kColumns, the gaps between the columns spreading them over the content's width.
  if (auto* rt = obj->GetComponent<engine::ui::RectTransform>()) {
    auto* content = parent->GetComponent<engine::ui::RectTransform>();
    const engine::Vec2 cell = rt->Size();
    const float width = content ? content->Size().x : cell.x * kColumns;
    // The width left over by the cells is split between the gaps. With a width of 660 and cells
    // 200 wide the gap is (660 - 600) / 2 = 30, so index 4 lands in column 1, row 1, at x = 230
    // and one row step down. Without a content rectangle the width is that of the cells and the
    // gap is 0.
    const float gap = (width - cell.x * kColumns) / (kColumns - 1);
    const auto col = static_cast<float>(index % kColumns);
    const auto row = static_cast<float>(index / kColumns);
    rt->anchoredPosition = {col * (cell.x + gap), -row * (cell.y + kRowSpacing)};
  }
  obj->SetActive(true);
  AmountItem& item = obj->AddComponent<AmountItem>();
  // withdrawBtn is filled by the item itself, so it can be wired only after the component has been
  // added. The listener keeps a reference to the item, which therefore has to live as long as its
  // button.
  if (item.withdrawBtn) item.withdrawBtn->onClick.AddListener([this, &item] { OnClickTier(item); });
  item.InitItem(tier);
  return &item;
}

void MyPurseUI::RefreshBalances() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  curRedNumText = std::to_string(record->userCoinsNum);
  // Two decimals whatever the amount: 0.3 shows as "约0.30元".
  amountText = fmt::format("约{:.2f}元", record->userAmount);
  if (curRedNumTextLabel) curRedNumTextLabel->text = curRedNumText;
  if (amountTextLabel) amountTextLabel->text = amountText;
}

void MyPurseUI::RefreshAmouont() {
  RefreshBalances();
  for (AmountItem* item : amountItems)
    if (item) item->RefreshProgress();
}

void MyPurseUI::RefreshWithdrawDic() {
  for (AmountItem* item : amountItems) {
    if (!item) continue;
    item->RefreshProgress();
    item->RequestWithdrawTimes();
  }
  if (tierList) tierList->SetVerticalNormalizedPosition(1);
}

void MyPurseUI::RetryToWithdraw() {
  // Sends the tier stored by OnClickTier, not whatever is on screen now. The choice is not
  // cleared, so a further call requests the same tier again.
  if (curChooseWithdrawRecords && NetworkManager::inst)
    NetworkManager::inst->CreatWithdraw(*curChooseWithdrawRecords);
}

void MyPurseUI::OnClickTier(AmountItem& item) {
  MusicManager::PlayUIClick();
  // The balance is checked before the times left, so a tier failing both shows the balance tip.
  if (!item.isEnough) {
    ShowTips(kNotEnoughTip);
  } else if (!item.hasTimes) {
    ShowTips(kNoTimesTip);
  } else {
    curChooseWithdrawRecords = item.record;
    if (NetworkManager::inst) NetworkManager::inst->GetCaptchaValue();
  }
}

void MyPurseUI::ShowTips(const std::string& text) {
  // A press while a tip shows changes nothing: the first text stays for its 2 seconds and the
  // half-second fade, and the wait is not started anew.
  if (isTipsShow) return;
  isTipsShow = true;
  tipsText = text;
  if (tipsTextLabel) tipsTextLabel->text = text;
  if (noMoneyTips) noMoneyTips->SetActive(true);
  SetTipsAlpha(1);
  tipsRoutine_ = StartRoutine(FadeTips());
}

engine::Routine MyPurseUI::FadeTips() {
  co_await engine::WaitSeconds(kTipsSeconds);
  // The wait is over, so its id is dropped before the fade takes over; from here HideTips has only
  // the tween to stop.
  tipsRoutine_ = {};
  tipsFade_ = engine::tw::Float(
      &GetObject(), [this] { return tipsAlpha; }, [this](float a) { SetTipsAlpha(a); }, 0,
      kTipsFadeSeconds);
  // The tween pointer is reset first, so HideTips does not try to kill the tween whose completion
  // is calling it.
  tipsFade_->SetEase(engine::Ease::Linear).OnComplete([this] {
    tipsFade_.reset();
    HideTips();
  });
}

void MyPurseUI::SetTipsAlpha(float a) {
  tipsAlpha = a;
  if (auto* group = noMoneyTips ? noMoneyTips->GetComponent<engine::ui::CanvasGroup>() : nullptr)
    group->alpha = a;
}

void MyPurseUI::HideTips() {
  // Both stages are stopped, whichever is active; a leftover wait or fade would otherwise dim the
  // next tip too early.
  if (tipsRoutine_) StopRoutine(tipsRoutine_);
  tipsRoutine_ = {};
  if (tipsFade_) tipsFade_->Kill(false);
  tipsFade_.reset();
  isTipsShow = false;
  SetTipsAlpha(0);
  if (noMoneyTips) noMoneyTips->SetActive(false);
}

void MyPurseUI::OnClickClose() {
  GetObject().SetActive(false);
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnWithdrawClose();
  UIMain::RemovePlace(kPlace);
  if (CVemora::instance) CVemora::instance->OnHideBanner();
  UnregisterPanel();
}

void MyPurseUI::OnClickRecords() {
  MusicManager::PlayUIClick();
  if (WithdrawalsUI::Instance) WithdrawalsUI::Instance->InitWithdrawalsUI();
}

void MyPurseUI::OnClickRules() {
  MusicManager::PlayUIClick();
  if (needToKnowObj) needToKnowObj->SetActive(true);
}

void MyPurseUI::OnClickCloseRules() {
  MusicManager::PlayUIClick();
  if (needToKnowObj) needToKnowObj->SetActive(false);
}
