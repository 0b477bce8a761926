// The network-error dialog, shown when the start-up configuration cannot be fetched: type 1
// offers "重试" (fetch again), type 2 "返回". It closes only through its button.
#pragma once

#include <cstdint>

#include "game/app/UIPanelBase.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class UINetErr : public UIPanelBase {
 public:
  static UINetErr* inst;

  engine::ui::Button* btnRetry = nullptr;
  engine::ui::Text* txtRetry = nullptr;
  engine::ui::Text* txtNetworkError = nullptr;
  engine::ui::Text* txt2 = nullptr;
  // 0 none, 1 retry, 2 back.
  int32_t errorType = 0;

  void Awake() override;

  // Shows the dialog; type2 is not used.
  void ShowNetworkError(int32_t type, int32_t type2);
  // The button: type 1 shows the loading screen and fetches the configuration again; then the
  // dialog closes.
  void onbtnRetry(engine::Object* go);
  void OnClose();
};
