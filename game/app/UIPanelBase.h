// Base of every panel: the name it registers with the main interface object while it is open
// (Register on opening; "" for a panel that never registers). A panel that is hidden, by its
// own close or any other way, or destroyed is unregistered, so the board never stays stopped
// behind a panel nobody sees.
#pragma once

#include <string>

#include "engine/ui/UiBehaviour.h"

class UIPanelBase : public engine::ui::UiBehaviour {
 public:
  explicit UIPanelBase(std::string panelName = "") : panelName_(std::move(panelName)) {}

  const std::string& PanelName() const { return panelName_; }
  // The open step that adds the panel's name to the open panels; a hidden panel is not open,
  // so nothing is added while its object is not shown.
  void RegisterPanel();
  // The close step that removes it.
  void UnregisterPanel();

  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string panelName_;
};
