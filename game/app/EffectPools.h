// The start-up's effect pools: an effect that has played out (the coupon burst of the fly
// effect) is kept hidden here and handed out again for the next one of its kind instead of
// being built anew. A component of the root object, reached through inst.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class Object;
}

class EffectPools : public engine::Component {
 public:
  static EffectPools* inst;

  void Awake() override;

  // A kept effect of that kind, moved under parent and shown; null when none is kept.
  engine::Object* Take(const std::string& kind, engine::Object* parent);
  // Hides an effect that has played out and keeps it for the next Take of its kind.
  void Give(const std::string& kind, engine::Object* effect);
  // Effects of that kind kept now.
  size_t Kept(const std::string& kind) const;

 private:
  std::map<std::string, std::vector<engine::Object*>> kept_;
};
