/*
 * Fills one withdrawal card with its amount, coupon cost, remaining times, progress bar and
 * button. InitItem draws the card from its tier and then asks the server for the remaining times;
 * RefreshWithdrawTimes takes that count and switches the button and the greying. Texts and flags
 * are kept in members as well as in the widgets, and each widget is checked for null, so a card
 * lacking one still holds its full state.
 */
#include "game/rewards/AmountItem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"

namespace {

// The tier's amount and its badge as the greyed card shows them.
const engine::Color kGreyedAmount = engine::Color::Rgb(0xa3a9b8);
constexpr const char* kBadge = "tier_badge";
constexpr const char* kGreyedBadge = "tier_badge_off";

void SetLabel(engine::ui::Text* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void AmountItem::Awake() {
  amountTextLabel = Find<engine::ui::Text>("amountText");
  needConsumeCoinsNumTextLabel = Find<engine::ui::Text>("needConsumeCoinsNumText");
  conditionTextLabel = Find<engine::ui::Text>("conditionText");
  progressTextLabel = Find<engine::ui::Text>("progressText");
  conditionIcon = FindObject("conditionIcon");
  curProg = Find<engine::ui::Image>("curProg");
  withdrawBtn = Find<engine::ui::Button>("withdrawBtn");
  withdrawImgImage = Find<engine::ui::Image>("withdrawImg");
  // Remembered so that ShowButtonState can bring the colour back after the card was greyed.
  if (amountTextLabel) amountColour_ = amountTextLabel->color;
  if (conditionIcon) badge_ = conditionIcon->GetComponent<engine::ui::Image>();
}

std::string AmountItem::AmountTextOf(float withdrawAmount) {
  // A tier of 0.3 reads "0.3元"; a whole amount goes through NumberText without the forced decimal.
  const bool fractional = withdrawAmount != std::trunc(withdrawAmount);
  return (fractional ? fmt::format("{:.1f}", withdrawAmount) : CFunc::NumberText(withdrawAmount)) +
         "元";
}

std::string AmountItem::CostTextOf(float withdrawAmount) {
  // In single precision, as the tier's coupons are counted: 0.7 yuan is 7000, not 6999.
  const float coupons = withdrawAmount * 10000.f;
  return fmt::format("消耗{}红包券", static_cast<int64_t>(coupons));
}

void AmountItem::InitItem(const WithdrawRecords& tier) {
  record = tier;
  amountText = AmountTextOf(record.withdrawAmount);
  SetLabel(amountTextLabel, amountText);
  needConsumeCoinsNumText = CostTextOf(record.withdrawAmount);
  SetLabel(needConsumeCoinsNumTextLabel, needConsumeCoinsNumText);
  // The daily limit wins over the lifetime one: with 1 and 3 the card says 1. This is the tier's
  // limit, shown until RefreshWithdrawTimes puts in the actual count.
  if (record.dayLimit != 0)
    ShowCondition(true, fmt::format("剩余{}次", record.dayLimit));
  else if (record.lifeLimit != 0)
    ShowCondition(true, fmt::format("剩余{}次", record.lifeLimit));
  else
    ShowCondition(false, "");
  ShowButtonState();
  RefreshProgress();
  RequestWithdrawTimes();
}

void AmountItem::RefreshProgress() {
  const float cash = UserDataStorage::inst ? UserDataStorage::inst->userAmount : 0.f;
  // A balance of 12.5 on a tier of 50 gives 0.25, shown as "25.00%"; anything above the tier is
  // capped at a full bar. std::min returns its first argument when that is NaN, so 0 / 0 reaches
  // the check below.
  float p = std::min(cash / record.withdrawAmount, 1.f);
  // A tier of nothing from a broken dictionary shows an empty bar, not "nan%".
  if (std::isnan(p)) p = 0;
  progress = p;
  if (curProg) curProg->fillAmount = p;
  progressText = fmt::format("{:.2f}%", p * 100.f);
  SetLabel(progressTextLabel, progressText);
  isEnough = p >= 1;
}

void AmountItem::RequestWithdrawTimes() {
  if (NetworkManager::inst)
    NetworkManager::inst->GetWithdrawTimes(record.withdrawCode, record.sequence);
}

void AmountItem::RefreshWithdrawTimes(int32_t times) {
  ShowCondition(true, fmt::format("剩余{}次", times));
  // The button follows the remaining times alone; whether the balance suffices is kept apart in
  // isEnough.
  hasTimes = times > 0;
  withdrawImg = hasTimes ? "canGet" : "canotGet";
  withdrawBtnInteractable = hasTimes;
  ShowButtonState();
}

void AmountItem::ShowCondition(bool shown, const std::string& text) {
  conditionShown = shown;
  conditionText = text;
  SetLabel(conditionTextLabel, text);
  if (conditionIcon) conditionIcon->SetActive(shown);
}

// Only shows what hasTimes, withdrawImg and withdrawBtnInteractable hold, so these must be set
// before the call.
void AmountItem::ShowButtonState() {
  if (withdrawImgImage) withdrawImgImage->SetSprite(withdrawImg);
  if (withdrawBtn) withdrawBtn->interactable = withdrawBtnInteractable;
  // A tier with nothing left is greyed all over, its amount and badge too.
  if (amountTextLabel) amountTextLabel->color = hasTimes ? amountColour_ : kGreyedAmount;
  if (badge_) badge_->SetSprite(hasTimes ? kBadge : kGreyedBadge);
}
