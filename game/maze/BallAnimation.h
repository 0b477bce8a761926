// The ball's own little animation: a soft squash when it comes to rest after a roll.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

class BallAnimation : public engine::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  engine::Vec3 last_;
  engine::Vec3 rest_;
  bool moving_ = false;
};
