#include "game/account/LoginUI.h"

#include <algorithm>

#include "engine/App.h"
#include "game/app/UIMain.h"

LoginUI* LoginUI::inst = nullptr;

void LoginUI::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void LoginUI::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void LoginUI::ShowLoading(bool shouldHideLoadingObj) {
  loadingShown = true;
  progressObjShown = !shouldHideLoadingObj;
  progress = 0;
  if (UIMain* ui = UIMain::inst) {
    if (std::find(ui->endPos.begin(), ui->endPos.end(), "signin") == ui->endPos.end())
      ui->endPos.push_back("signin");
  }
}

void LoginUI::StartLoading() {
  loadingStarted = true;
}
