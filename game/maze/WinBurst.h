// The moment of success when a level is won: a short burst of confetti over the middle of the
// board, drawn above whatever opens at the same time and taking no touches; it removes itself
// after kSeconds and holds up nothing.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

class WinBurst : public engine::Component {
 public:
  static constexpr int kPieces = 48;
  static constexpr float kSeconds = 1.2f;

  // Starts a burst below the interface's root (the main interface's when null); null without one.
  static WinBurst* Play(engine::Object* uiRoot = nullptr);

  void Update() override;
  float Age() const { return age_; }

 private:
  struct Piece {
    engine::Object* obj = nullptr;
    engine::Vec2 velocity;
    float spin = 0;
  };
  std::vector<Piece> pieces_;
  float age_ = 0;
};
