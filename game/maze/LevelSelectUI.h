// The level select: the half of the game screen that lists every level in a scrolling grid and
// carries the home-screen buttons.
#pragma once

#include "engine/Component.h"

namespace engine::ui {
class Button;
}

class LevelSelectUI : public engine::Component {
 public:
  static LevelSelectUI* Instance;

  engine::ui::Button* taskBtn = nullptr;
  engine::ui::Button* dailyBtn = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // Opens the level select.
  void InitLevelSelect();
  // The coupon fly effect while the level select is shown.
  void ShowRedPacketEffect();
};
