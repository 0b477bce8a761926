#include "game/ads/CVemora.h"

#include "engine/App.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/RedEnvelopeUI.h"

CVemora* CVemora::instance = nullptr;

void CVemora::Awake() {
  if (instance) return;
  instance = this;
  GetApp().ClearOnTeardown(instance);
}

void CVemora::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CVemora::rewardFinish() {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->loadingMaskShown = false;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->todayWatchVideo += 1;
    record->totalWatchVideo += 1;
    record->SaveUserContentsToNetwork();
    record->SaveTemporaryToServer();
  }
  rewardEcpm.clear();
}
