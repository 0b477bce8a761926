// The hint toast: a message that fades in, stays a moment and fades out by itself.
#pragma once

#include <string>

#include "engine/Component.h"

class UITextHint : public engine::Component {
 public:
  static UITextHint* inst;

  std::string topTxt, centerTxt;

  void Awake() override;

  // Shows txt (or replaces the text of the toast on screen).
  static void ShowHint(const std::string& txt);
};
