/*
 * Draws the check-in strip and its button from the player's record and writes a check-in back to
 * it. InitDailyUI wires the buttons once, redraws from checkInDays and isTodayCheck and starts the
 * close button's wait. A press on the check-in button only opens the packet; RefreshDailyUI does
 * the counting and must run once per granted packet, since each call adds a day. The place pushed
 * on UIMain's endPos at opening is removed again by OnClickClose.
 */
#include "game/rewards/DailyUI.h"

#include <fmt/format.h>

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
#include "game/rewards/DailyOne.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/tasks/TaskUI.h"

namespace {

constexpr const char* kPlace = "checkin";
// The button's text on the gold picture and on the grey one.
const engine::Color kGoldLabel = engine::Color::Rgb(0xb8321f);
const engine::Color kGreyLabel = engine::Color::Rgb(0x8a90a0);

}  // namespace

void DailyUI::Awake() {
  UIPanel<DailyUI>::Awake();
  checkInBtn = Find<engine::ui::Button>("checkInBtn");
  checkInImg = Find<engine::ui::Image>("checkInImg");
  checkInLabel = Find<engine::ui::Text>("checkInLabel");
  daysText = Find<engine::ui::Text>("daysText");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  bottomCloseBtn = Find<engine::ui::Button>("bottomCloseBtn");
  // The cells dailyOne1 … dailyOne14, in day order.
  for (int32_t day = 1; day <= kCycleDays; ++day) {
    engine::Object* cell = FindObject("dailyOne" + std::to_string(day));
    // The strip ends at the first missing cell, so the vector has no gaps and position i is day i
    // + 1, as MarkDays assumes.
    if (!cell) break;
    DailyOne* one = cell->GetComponent<DailyOne>();
    dailyOnes.push_back(one ? one : &cell->AddComponent<DailyOne>());
  }
}

void DailyUI::WireButtons() {
  // InitDailyUI comes through here at each opening; without the flag a second opening would add
  // the listeners again and one press would run its handler twice.
  if (inited) return;
  inited = true;
  if (checkInBtn) checkInBtn->onClick.AddListener([this] { OnClickCheckIn(); });
  for (engine::ui::Button* b : {closeBtn, bottomCloseBtn})
    if (b) b->onClick.AddListener([this] { OnClickClose(); });
}

int32_t DailyUI::CheckedDaysOfCycle(int32_t checkInDays, bool checkedToday) {
  const int32_t a = checkInDays % kCycleDays;
  // The remainder alone cannot tell a finished cycle from an unstarted one. With 17 days it is 3;
  // with 14 it is 0, which becomes 14 while today is checked in and stays 0 the day after, so the
  // strip starts empty.
  if (a != 0) return a;
  return checkedToday ? kCycleDays : 0;
}

void DailyUI::MarkDays() {
  const UserDataStorage* record = UserDataStorage::inst;
  const int32_t days = record ? record->checkInDays : 0;
  const int32_t a = CheckedDaysOfCycle(days, record && record->isTodayCheck);
  for (size_t i = 0; i < dailyOnes.size(); ++i) {
    const auto day = static_cast<int32_t>(i + 1);
    dailyOnes[i]->InitDailyOne(day, a >= day);
  }
  if (daysText) daysText->text = fmt::format("已累计签到{}天", days);
}

void DailyUI::ShowButton() {
  const bool checked = UserDataStorage::inst && UserDataStorage::inst->isTodayCheck;
  checkInPicture = checked ? kHasChecked : kNotCheck;
  checkInEnabled = !checked;
  if (checkInImg) checkInImg->SetSprite(checkInPicture);
  if (checkInBtn) checkInBtn->interactable = checkInEnabled;
  if (checkInLabel) {
    checkInLabel->text = checked ? "今日已签到" : "签到领红包";
    checkInLabel->color = checked ? kGreyLabel : kGoldLabel;
  }
}

void DailyUI::InitDailyUI(const std::string& type) {
  WireButtons();
  enterMode = type;
  GetObject().SetActive(true);
  if (closeBtn) closeBtn->GetObject().SetActive(false);
  if (bottomCloseBtn) bottomCloseBtn->GetObject().SetActive(true);
  // A reopening may find the previous wait still running; it is stopped so that it cannot show the
  // corner button before the new wait is over.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = StartRoutine(RevealCloseButton());
  MarkDays();
  ShowButton();
  if (CAnalytics::inst) CAnalytics::inst->OnDailyCheckInShow(enterMode);
  if (UIMain::inst) UIMain::inst->endPos.push_back(kPlace);
  if (CVemora::instance) CVemora::instance->OnShowBanner();
  RegisterPanel();
}

engine::Routine DailyUI::RevealCloseButton() {
  co_await engine::WaitSeconds(kCloseButtonDelay);
  if (closeBtn) closeBtn->GetObject().SetActive(true);
  reveal_ = {};
}

void DailyUI::OnClickCheckIn() {
  // Checked in today: the button is disabled, and a press that gets through does nothing.
  if (!checkInEnabled) return;
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->InitRedEnvelopeUI(RedenvelopeType::Daily);
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnDailyCheckInClick(enterMode);
}

void DailyUI::RefreshDailyUI() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  // Both fields change before anything below reads them: MarkDays and ShowButton redraw from the
  // record, and the done event reports the new count.
  record->checkInDays += 1;
  record->isTodayCheck = true;
  record->SaveUserContentsToNetwork();
  if (CAnalytics::inst) CAnalytics::inst->OnCheckinTimes();
  if (TaskUI::Instance) TaskUI::Instance->CheckState();
  MarkDays();
  ShowButton();
  record->SaveTemporaryToServer();
  if (CAnalytics::inst) CAnalytics::inst->OnDailyCheckInDone(enterMode, record->checkInDays);
}

void DailyUI::OnClickClose() {
  if (reveal_) StopRoutine(reveal_);
  reveal_ = {};
  GetObject().SetActive(false);
  MusicManager::PlayUIClick();
  if (CVemora::instance) CVemora::instance->OnHideBanner();
  if (enterMode == "task" && TaskUI::Instance) TaskUI::Instance->RefreshRows();
  if (CAnalytics::inst) CAnalytics::inst->OnDailyCheckInCloseClick(enterMode);
  UIMain::RemovePlace(kPlace);
  UnregisterPanel();
}
