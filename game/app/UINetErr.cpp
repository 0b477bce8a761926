/*
 * Shows the network error panel, whose single button acts on errorType, stored by ShowNetworkError
 * and reset to 0 by OnClose. Type 1 resets the loading screen and fetches the configuration again;
 * any other type just closes the panel.
 */
#include "game/app/UINetErr.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/LoadingUI.h"
#include "game/config/XMLRoot.h"

UINetErr* UINetErr::inst = nullptr;

namespace {

// Fetches the configuration again through the loader and counts the retry.
void FetchConfigurationAgain() {
  // Without a loader nothing is fetched or counted, and the panel still closes afterwards.
  if (!XMLRoot::inst) {
    spdlog::error("network retry without a configuration loader");
    return;
  }
  XMLRoot::inst->LoadCdnVer();
  XMLRoot::inst->errornum += 1;
}

}  // namespace

void UINetErr::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  btnRetry = Find<engine::ui::Button>("btnRetry");
  txtRetry = Find<engine::ui::Text>("txtRetry");
  txtNetworkError = Find<engine::ui::Text>("txtNetworkError");
  txt2 = Find<engine::ui::Text>("txt2");
  if (txtNetworkError) txtNetworkError->text = "网络异常";
  if (txt2) txt2->text = "请检查网络设置后重试";
  if (btnRetry) {
    engine::Object* go = &btnRetry->GetObject();
    btnRetry->onClick.AddListener([this, go] { onbtnRetry(go); });
  }
}

void UINetErr::ShowNetworkError(int32_t type, int32_t) {
  errorType = type;
  GetObject().SetActive(true);
  // The type is stored and the panel shown before this test, so the button works without a label.
  // Types other than 1 and 2 keep the label as it was.
  if (!txtRetry) return;
  if (type == 1)
    txtRetry->text = "重试";
  else if (type == 2)
    txtRetry->text = "返回";
}

void UINetErr::onbtnRetry(engine::Object*) {
  if (errorType == 1) {
    if (LoadingUI::inst) {
      LoadingUI::inst->InitLoadingUI();
      LoadingUI::inst->SetText("");
    }
    FetchConfigurationAgain();
  }
  // Closes at once, without waiting for the outcome of the fetch.
  OnClose();
}

void UINetErr::OnClose() {
  errorType = 0;
  GetObject().SetActive(false);
}
