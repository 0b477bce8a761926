// Keeps what a screen shows over the native ad in the room above the ad's place: the element's
// content (its visible children, or itself when it draws) is moved up, and scaled down when the
// room is too low for it, so that no control sits under the ad card at any screen shape.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

class NativeAdRoom : public engine::Component {
 public:
  // Canvas units kept free between the ad card and the content, and above the content.
  static constexpr float kGapAboveAd = 30;
  static constexpr float kTopMargin = 40;

  // Puts a room on the element (once); children named in ignore (decoration that may reach
  // under the card, a glow say) are left out of what must fit.
  static NativeAdRoom* Keep(engine::Object* element, std::vector<std::string> ignore = {});

  // The native card's top edge as a fraction of the main interface's height (0 without ads).
  static float AdTopFraction();

  void Start() override;
  void Update() override;
  // Lays the content out for the screen as it is now.
  void Fit();

 private:
  std::vector<std::string> ignore_;
  engine::Vec2 basePos_{};
  bool based_ = false;
};
