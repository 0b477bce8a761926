#include "game/app/TipsUI.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "game/app/UIMain.h"

TipsUI* TipsUI::inst = nullptr;

void TipsUI::Awake() {
  if (!inst) {
    inst = this;
    GetApp().ClearOnTeardown(inst);
  }
}

void TipsUI::ShowTips(const std::string& txt, bool shouldShowAd,
                      std::function<void()> confirmCallBack) {
  TipsUI* tips = UIMain::inst && UIMain::inst->tipsUI ? UIMain::inst->tipsUI : inst;
  if (!tips) {
    spdlog::error("tip popup missing for: {}", txt);
    return;
  }
  tips->Show(txt, shouldShowAd, std::move(confirmCallBack));
}

void TipsUI::Show(const std::string& txt, bool, std::function<void()> confirmCallBack) {
  visible = true;
  GetObject().SetActive(true);
  contentText = txt;
  // A popup shown without a callback keeps the one stored before.
  if (confirmCallBack) confirmCallback = std::move(confirmCallBack);
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("tipsUI");
}

void TipsUI::OnClickComfirm() {
  visible = false;
  GetObject().SetActive(false);
  if (auto cb = std::move(confirmCallback)) {
    confirmCallback = nullptr;
    cb();
  }
  if (UIMain::inst) UIMain::inst->RemovePanel("tipsUI");
}
