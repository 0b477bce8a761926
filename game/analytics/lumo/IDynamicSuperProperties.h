// A source of super properties worked out when each event is sent (the level the player is on,
// say), asked once for every event.
#pragma once

#include "game/analytics/lumo/PropertyValue.h"

namespace LumoAnalytics {

class IDynamicSuperProperties {
 public:
  virtual ~IDynamicSuperProperties() = default;
  virtual Properties GetDynamicSuperProperties() = 0;
};

}  // namespace LumoAnalytics
