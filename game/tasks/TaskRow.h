// What a row of the task panel shows, shared by the daily-task rows and the achievement rows:
// the title, the progress bar and its "{0}/{1}" text, the "claimed" mark and the claim and go
// buttons. The rows work out what to show; this draws it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UiBehaviour.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class TaskRow : public engine::ui::UiBehaviour {
 public:
  // Elements of the row's layout (null when the row runs without one).
  engine::ui::Text* titleTextLabel = nullptr;
  engine::ui::Image* progressImg = nullptr;
  engine::ui::Text* progressTextLabel = nullptr;
  engine::Object* reciieved = nullptr;
  engine::ui::Button* getBtn = nullptr;
  engine::ui::Button* gotoBtn = nullptr;

  // What the row shows (kept also without a layout).
  std::string titleText;
  std::string progressText;
  float progress = 0;
  bool recievedShown = false, getShown = false, gotoShown = false;

  void Awake() override;

 protected:
  // The title, min(value, target) + "/" + target with the bar at value / target (full once
  // reached), and which of the mark and the two buttons show.
  void Paint(const std::string& title, int32_t value, int32_t target, bool mark, bool claim,
             bool go);
};
