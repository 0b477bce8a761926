// The ad controller: rewarded videos, interstitials, banners and the reward step after a
// granted packet. One scene object, reached through instance.
#pragma once

#include <string>

#include "engine/Component.h"

class CVemora : public engine::Component {
 public:
  static CVemora* instance;

  void Awake() override;
  void OnDestroy() override;

  // The eCPM the rewarded ad just shown reported, as text.
  std::string rewardEcpm;

  // The reward step, run after the server granted the packet of a watched video.
  void rewardFinish();
};
