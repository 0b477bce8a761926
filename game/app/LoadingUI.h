// The loading screen of the start: a text and a progress slider; it hides itself when the
// progress reaches 1.
#pragma once

#include <string>

#include "game/app/UIPanelBase.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

class LoadingUI : public UIPanelBase {
 public:
  static LoadingUI* inst;

  engine::ui::Text* txt = nullptr;
  engine::ui::Slider* slider = nullptr;

  void Awake() override;

  // Progress 0 and shown.
  void InitLoadingUI();
  void SetText(const std::string& str);
  // Sets the progress; at 1 or more the screen hides.
  void SetSlider(float x);
  void OnClose();
  // The progress shown (0 without a slider in the layout).
  float Progress() const;

 private:
  float progress_ = 0;
};
