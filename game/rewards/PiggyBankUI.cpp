/*
 * Shows the piggy bank in one of two states, chosen by RefreshPiggBankUI: yesterday's coupons
 * ready to take, or today's still being saved. canRecieve, set there from the player's record,
 * also decides whether a press on the take button sends a request. InitPuggyBankUI redraws at each
 * opening, while the countdown text arrives separately through SetCountDown. Closing a panel that
 * opened by itself can lead straight on to the check-in panel.
 */
#include "game/rewards/PiggyBankUI.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"

PiggyBankUI* PiggyBankUI::inst = nullptr;

namespace {

constexpr const char* kPlace = "piggy";
// The button's text on the gold picture and on the grey one.
const engine::Color kGoldLabel = engine::Color::Rgb(0xb8321f);
const engine::Color kGreyLabel = engine::Color::Rgb(0x8a90a0);

}  // namespace

void PiggyBankUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  amountTextLabel = Find<engine::ui::Text>("amountText");
  countDownTextLabel = Find<engine::ui::Text>("countDownText");
  stateText = Find<engine::ui::Text>("stateText");
  getLabel = Find<engine::ui::Text>("getLabel");
  getButton = Find<engine::ui::Button>("getButton");
  getBtnImage = Find<engine::ui::Image>("getBtnImg");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  bottomCloseBtn = Find<engine::ui::Button>("bottomCloseBtn");
}

void PiggyBankUI::WireButtons() {
  if (inited) return;
  inited = true;
  if (getButton) getButton->onClick.AddListener([this] { OnClickGet(); });
  for (engine::ui::Button* b : {closeBtn, bottomCloseBtn})
    if (b) b->onClick.AddListener([this] { OnClickClose(); });
}

void PiggyBankUI::RefreshPiggBankUI(bool isGetSucceed) {
  UserDataStorage* record = UserDataStorage::inst;
  const float yesterday = record ? record->userYestodayPiggyNum : 0;
  const float today = record ? record->userTodayPiggyNum : 0;
  // Yesterday's coupons take precedence: with 120 from yesterday and 45 from today the panel shows
  // 120 and can be taken; with 0 and 45 it shows 45 and cannot. Without a record both count as 0.
  canRecieve = yesterday > 0;
  amountText = CFunc::NumberText(canRecieve ? yesterday : today);
  getBtnImg = canRecieve ? kCanTake : kCannotTake;
  if (amountTextLabel) amountTextLabel->text = amountText;
  if (getBtnImage) getBtnImage->SetSprite(getBtnImg);
  if (stateText) stateText->text = canRecieve ? "昨日存入 今日可领" : "今日已存入 明日可领";
  if (getLabel) {
    getLabel->text = canRecieve ? "立即领取" : "明日可领";
    getLabel->color = canRecieve ? kGoldLabel : kGreyLabel;
  }
  if (isGetSucceed && CAnalytics::inst) CAnalytics::inst->OnPiggySuccess(enterMode);
}

void PiggyBankUI::SetCountDown(const std::string& text) {
  countDownText = text;
  if (countDownTextLabel) countDownTextLabel->text = text;
}

void PiggyBankUI::InitPuggyBankUI(const std::string& type) {
  WireButtons();
  enterMode = type;
  GetObject().SetActive(true);
  if (closeBtn) closeBtn->GetObject().SetActive(false);
  if (bottomCloseBtn) bottomCloseBtn->GetObject().SetActive(true);
  // Restarts the wait on a reopening, so that an earlier one still running cannot bring up the
  // corner button too soon.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = StartRoutine(RevealCloseButton());
  RefreshPiggBankUI(false);
  if (CAnalytics::inst) CAnalytics::inst->OnPiggyShow(enterMode);
  if (UIMain::inst) UIMain::inst->endPos.push_back(kPlace);
  if (CVemora::instance) CVemora::instance->OnShowBanner();
  RegisterPanel();
}

engine::Routine PiggyBankUI::RevealCloseButton() {
  co_await engine::WaitSeconds(kCloseButtonDelay);
  if (closeBtn) closeBtn->GetObject().SetActive(true);
  reveal_ = {};
}

void PiggyBankUI::OnClickGet() {
  // The take button is not disabled when there is nothing to take; it only looks grey, so this
  // check is what keeps such a press from sending a request. It still makes the click sound.
  if (canRecieve) {
    if (NetworkManager::inst) NetworkManager::inst->GetPiggyBankCoin();
    if (UIMain::inst) UIMain::inst->ShowLoadUI(true);
    if (CAnalytics::inst) CAnalytics::inst->OnPiggyClick(enterMode);
    UIMain::RemovePlace(kPlace);
  }
  MusicManager::PlayUIClick();
}

void PiggyBankUI::OnClickClose() {
  if (reveal_) StopRoutine(reveal_);
  reveal_ = {};
  GetObject().SetActive(false);
  MusicManager::PlayUIClick();
  // The banner is hidden before the check-in panel may open below, since that panel asks for the
  // banner again and a later hide would undo it.
  if (CVemora::instance) CVemora::instance->OnHideBanner();
  if (CAnalytics::inst) CAnalytics::inst->OnPiggyClose();
  UIMain::RemovePlace(kPlace);
  UserDataStorage* record = UserDataStorage::inst;
  // The check-in follows only a panel opened as "auto", and only if today is not yet checked in
  // and the free first packet has been taken.
  if (enterMode == "auto" && record && !record->isTodayCheck && record->hasFristShowAdFree &&
      DailyUI::Instance)
    DailyUI::Instance->InitDailyUI("auto");
  UnregisterPanel();
}
