// The withdrawal captcha ("verificationUI"): a jigsaw slider whose target comes from the server.
// Reached through inst.
#pragma once

#include <cstdint>

#include "game/app/UIPanelBase.h"

class VerificationUI : public UIPanelBase {
 public:
  VerificationUI() : UIPanelBase("verificationUI") {}
  static VerificationUI* inst;

  void Awake() override;

  // The target as a fraction of the track, wrong answers so far, seconds of inactivity left.
  float finalValue = 0;
  int32_t wrongNum = 0;
  float noActionTimer = 30;
  bool visible = false;

  // Shows a new captcha whose target is prog.
  void InitValue(float prog);
};
