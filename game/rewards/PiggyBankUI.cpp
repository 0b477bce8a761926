#include "game/rewards/PiggyBankUI.h"

#include <charconv>

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"

PiggyBankUI* PiggyBankUI::inst = nullptr;

namespace {
std::string Shortest(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "0";
}
}  // namespace

void PiggyBankUI::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void PiggyBankUI::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void PiggyBankUI::RefreshPiggBankUI(bool) {
  UserDataStorage* record = UserDataStorage::inst;
  const float yesterday = record ? record->userYestodayPiggyNum : 0;
  const float today = record ? record->userTodayPiggyNum : 0;
  canRecieve = yesterday > 0;
  amountText = Shortest(canRecieve ? yesterday : today);
  getBtnImg = canRecieve ? "recieve_Y" : "recoeve_N";
}

void PiggyBankUI::InitPuggyBankUI(const std::string& type) {
  // The take button, the close buttons and the show event come with the piggy-bank screen.
  enterMode = type;
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("piggyUI");
}
