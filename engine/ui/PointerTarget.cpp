/*
 * Remembers the App's interface state at Awake, so that destruction can withdraw the element from
 * it.
 */
#include "engine/ui/PointerTarget.h"

#include "engine/App.h"
#include "engine/ui/UiContext.h"

namespace engine::ui {

void PointerTarget::Awake() {
  owner_ = &engine::ui::Ui(GetApp());
}

PointerTarget::~PointerTarget() {
  if (UiContext* ui = owner_ ? owner_ : CurrentUi()) ui->Forget(this);
}

}  // namespace engine::ui
