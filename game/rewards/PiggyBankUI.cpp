#include "game/rewards/PiggyBankUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"

PiggyBankUI* PiggyBankUI::inst = nullptr;

void PiggyBankUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

void PiggyBankUI::RefreshPiggBankUI(bool) {
  UserDataStorage* record = UserDataStorage::inst;
  const float yesterday = record ? record->userYestodayPiggyNum : 0;
  const float today = record ? record->userTodayPiggyNum : 0;
  canRecieve = yesterday > 0;
  amountText = CFunc::NumberText(canRecieve ? yesterday : today);
  getBtnImg = canRecieve ? "recieve_Y" : "recoeve_N";
}

void PiggyBankUI::InitPuggyBankUI(const std::string& type) {
  // The take button, the close buttons and the show event come with the piggy-bank screen.
  enterMode = type;
  RegisterPanel();
}
