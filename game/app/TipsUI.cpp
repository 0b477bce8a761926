/*
 * Drives one shared popup with its message, its ads and a single pending callback. ShowTips picks
 * the instance and hands over to Show; either button then ends in OnClickComfirm, which hides the
 * popup and runs the callback. Tips are not queued: a new one replaces the text of the one on
 * screen.
 */
#include "game/app/TipsUI.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/app/MusicManager.h"
#include "game/app/NativeAdRoom.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"

TipsUI* TipsUI::inst = nullptr;

namespace {

void ShowIntersPage(const std::string& scene) {
  if (CVemora::instance) CVemora::instance->OnShowIntersPage(scene);
}

void ShowNative() {
  if (CVemora::instance) CVemora::instance->ShowNativeAd();
}

}  // namespace

void TipsUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  comfirmBtn = Find<engine::ui::Button>("comfirmBtn");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  contentTextLabel = Find<engine::ui::Text>("contentText");
  locationMark = FindObject("locationMark");
  panel = FindObject("panel");
  // The popup stands above the native ad shown with it.
  NativeAdRoom::Keep(FindObject("adRoom"));
}

void TipsUI::ShowTips(const std::string& txt, bool shouldShowAd,
                      std::function<void()> confirmCallBack) {
  // The popup attached to the main interface comes first; inst serves when there is no main
  // interface or it has no popup.
  TipsUI* tips = UIMain::inst && UIMain::inst->tipsUI ? UIMain::inst->tipsUI : inst;
  if (!tips) {
    spdlog::error("tip popup missing for: {}", txt);
    return;
  }
  tips->Show(txt, shouldShowAd, std::move(confirmCallBack));
}

void TipsUI::Show(const std::string& txt, bool shouldShowAd,
                  std::function<void()> confirmCallBack) {
  // Listeners are added on the first show only; adding them each time would run the confirm
  // handler several times per click.
  if (!inited) {
    inited = true;
    for (engine::ui::Button* b : {comfirmBtn, closeBtn})
      if (b) b->onClick.AddListener([this] { OnClickComfirm(); });
  }
  // Read before the two lines below change it. Both conditions count, since the object can be
  // inactive while the flag is still set.
  const bool wasVisible = visible && GetObject().ActiveSelf();
  visible = true;
  GetObject().SetActive(true);
  contentText = txt;
  if (contentTextLabel) contentTextLabel->text = txt;
  // A tip that replaces a visible one skips the animation. The running tween is killed first, or
  // it would go on writing the scale that is set here.
  if (panel && !wasVisible) {
    // A short pop-in of the card.
    GetApp().Tweens().KillTarget(panel);
    panel->localScale = {0.86f, 0.86f, 1};
    engine::tw::Scale(*panel, {1, 1, 1}, 0.18f);
  }
  if (shouldShowAd) ShowIntersPage("withdraw_succeed");
  ShowNative();
  // A popup shown without a callback keeps the one stored before.
  if (confirmCallBack) confirmCallback = std::move(confirmCallBack);
  RegisterPanel();
}

void TipsUI::OnClickComfirm() {
  visible = false;
  GetObject().SetActive(false);
  CVemora::HideShownNative();
  // Taken out before the call: a callback that shows a new tip keeps that tip's callback.
  if (auto cb = std::move(confirmCallback)) {
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // otherwise the next confirm could not rely on it being empty.
    confirmCallback = nullptr;
    cb();
  }
  MusicManager::PlayUIClick();
  UnregisterPanel();
}
