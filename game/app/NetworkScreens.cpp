/*
 * Passes calls made through two Screens interfaces on to the panels that exist at that moment.
 * Most methods test their target's static pointer and do nothing when it is null, so a call that
 * finds no panel is dropped, not queued for later. ShowTips and ShowHint go to static functions
 * instead and make no test here. The class holds no state of its own.
 */
#include "game/app/NetworkScreens.h"

#include "game/account/LoginUI.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/maze/GameUI.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"

// The true makes each tip raised this way ask for an interstitial page too. No callback is passed,
// so one stored by an earlier tip stays in place and runs when this tip is confirmed.
void NetworkScreens::ShowTips(const std::string& text) {
  TipsUI::ShowTips(text, true);
}

void NetworkScreens::ShowHint(const std::string& text) {
  UITextHint::ShowHint(text);
}

// Can only hide the overlay; showing it is not offered through this interface.
void NetworkScreens::HideLoadUI() {
  if (UIMain::inst) UIMain::inst->ShowLoadUI(false);
}

void NetworkScreens::LoginShowLoading(bool shouldHideLoadingObj) {
  if (LoginUI::inst) LoginUI::inst->ShowLoading(shouldHideLoadingObj);
}

void NetworkScreens::LoginStartLoading() {
  if (LoginUI::inst) LoginUI::inst->StartLoading();
}

void NetworkScreens::RefreshUserAmount() {
  if (GameUI::Instance) GameUI::Instance->RefreshUserAmount(0);
}

void NetworkScreens::ShowNotice() {
  if (GameUI::Instance) GameUI::Instance->ShowNotice();
}

void NetworkScreens::NeedRequest() {
  if (GameUI::Instance) GameUI::Instance->NeedRequest();
}

void NetworkScreens::RefreshPiggBankUI() {
  if (PiggyBankUI::inst) PiggyBankUI::inst->RefreshPiggBankUI(true);
}

void NetworkScreens::RefreshWithdrawDic() {
  if (MyPurseUI::Instance) MyPurseUI::Instance->RefreshWithdrawDic();
}

void NetworkScreens::RefreshAmouont() {
  if (MyPurseUI::Instance) MyPurseUI::Instance->RefreshAmouont();
}

void NetworkScreens::RefreshWithdrawTimes(size_t row, int32_t dayTimes) {
  MyPurseUI* purse = MyPurseUI::Instance;
  // The row must be inside the purse's list and hold an item: with three items, rows 0 to 2 can
  // get through and row 3 is dropped. The bounds test has to come before the indexing.
  if (!purse || row >= purse->amountItems.size() || !purse->amountItems[row]) return;
  purse->amountItems[row]->RefreshWithdrawTimes(dayTimes);
}

void NetworkScreens::RetryToWithdraw() {
  if (MyPurseUI::Instance) MyPurseUI::Instance->RetryToWithdraw();
}

// Leaves the purse with no chosen record; its item list is not touched here.
void NetworkScreens::ForgetChosenWithdraw() {
  if (MyPurseUI::Instance) MyPurseUI::Instance->curChooseWithdrawRecords.reset();
}

void NetworkScreens::CreatOrRefreshItems(const std::vector<Record>& records) {
  if (WithdrawalsUI::Instance) WithdrawalsUI::Instance->CreatOrRefreshItems(records);
}

void NetworkScreens::InitCaptchaValue(float target) {
  if (VerificationUI::inst) VerificationUI::inst->InitValue(target);
}

void NetworkScreens::FirstPacketGranted() {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->FirstPacketGranted();
}

void NetworkScreens::ShowAcceptView(int32_t num, int32_t originalAmount, RedenvelopeType newType) {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->ShowAcceptView(num, originalAmount, newType);
}

void NetworkScreens::SetPacketLoadingMask(bool shown) {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->SetLoadingMask(shown);
}

void NetworkScreens::RewardFinish() {
  if (CVemora::instance) CVemora::instance->rewardFinish();
}
