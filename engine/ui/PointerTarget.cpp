#include "engine/ui/PointerTarget.h"

#include "engine/ui/UiContext.h"

namespace engine::ui {

PointerTarget::~PointerTarget() {
  if (UiContext* ui = CurrentUi()) ui->Forget(this);
}

}  // namespace engine::ui
