#include "game/app/UITextHint.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"

UITextHint* UITextHint::inst = nullptr;

void UITextHint::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void UITextHint::ShowHint(const std::string& txt) {
  if (!inst) {
    spdlog::warn("hint toast missing for: {}", txt);
    return;
  }
  inst->topTxt = txt;
  inst->centerTxt = txt;
}
