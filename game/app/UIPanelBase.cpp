/*
 * Keeps a panel's name among UIMain's open panels while it shows, and takes it off again on
 * closing, hiding or destruction; unnamed panels skip both.
 */
#include "game/app/UIPanelBase.h"

#include "engine/Object.h"
#include "game/app/UIMain.h"

void UIPanelBase::RegisterPanel() {
  if (panelName_.empty() || !GetObject().ActiveInHierarchy()) return;
  if (UIMain::inst) UIMain::inst->AddCurrentPanel(panelName_);
}

void UIPanelBase::UnregisterPanel() {
  if (!panelName_.empty() && UIMain::inst) UIMain::inst->RemovePanel(panelName_);
}

void UIPanelBase::OnDisable() {
  UnregisterPanel();
}

void UIPanelBase::OnDestroy() {
  UnregisterPanel();
}
