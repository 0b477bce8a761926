// One cell of the level select: shows a level as finished, in progress or locked, and enters
// the level in progress when tapped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UiBehaviour.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class LevelSelectBtn : public engine::ui::UiBehaviour {
 public:
  // Cell background whose picture shows the state, the cell's button, the level number.
  engine::ui::Image* btnImg = nullptr;
  engine::ui::Button* selectBtn = nullptr;
  engine::ui::Text* levelNumText = nullptr;
  // Level number of the cell, from 1.
  int32_t levelIndex = 0;
  // The three state pictures.
  std::string locked = "cell_locked";
  std::string inProgress = "cell_current";
  std::string finished = "cell_done";
  bool inited = false;

  void Awake() override;

  // Binds the cell to level levelIndex + 1 and draws its state.
  void InitSelectBtn(int32_t levelIndex);
  // Draws the state against the level being played.
  void RefreshState();
  void OnClickSelect();

  enum class State { Locked, InProgress, Finished };
  State CurrentState() const;
};
