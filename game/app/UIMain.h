// The main interface object: holds the panels, the screen ratio values and the two name lists
// that tie the panels together (open panels and the places the player has been).
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

class TipsUI;
namespace engine {
class Object;
}

class UIMain : public engine::Component {
 public:
  static UIMain* inst;

  // Reference width/height ratio (9:16) of the camera fit.
  static constexpr float standardSize = 0.5625f;
  // Screen width / height.
  float curSize = standardSize;

  // Panels open now, in opening order, no duplicates.
  std::vector<std::string> curPanel;
  // Places the player has been, most recent last.
  std::vector<std::string> endPos;

  TipsUI* tipsUI = nullptr;
  // The small busy overlay shown while a request the player waits for is under way.
  engine::Object* loadUI = nullptr;

  void Awake() override;

  // Registers an open panel and recomputes whether the board takes swipes.
  void AddCurrentPanel(const std::string& panelName);
  // Unregisters a panel and recomputes whether the board takes swipes.
  void RemovePanel(const std::string& panelName);
  // Shows or hides the busy overlay.
  void ShowLoadUI(bool state);

 private:
  void UpdateGamePause();
};
