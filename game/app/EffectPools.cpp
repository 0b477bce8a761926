/*
 * Keeps finished effects in one list per kind: Give hides an effect and parks it under this
 * component's object, and Take hands back the one given last.
 */
#include "game/app/EffectPools.h"

#include "engine/Object.h"

EffectPools* EffectPools::inst = nullptr;

void EffectPools::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

engine::Object* EffectPools::Take(const std::string& kind, engine::Object* parent) {
  auto it = kept_.find(kind);
  // A null parent also ends here, before anything leaves the list.
  if (it == kept_.end() || it->second.empty() || !parent) return nullptr;
  engine::Object* effect = it->second.back();
  it->second.pop_back();
  effect->SetParent(parent, false);
  effect->SetActive(true);
  return effect;
}

void EffectPools::Give(const std::string& kind, engine::Object* effect) {
  if (!effect) return;
  effect->SetActive(false);
  effect->SetParent(&GetObject(), false);
  kept_[kind].push_back(effect);
}

// Looks up with find, so asking about an unknown kind adds no empty list.
size_t EffectPools::Kept(const std::string& kind) const {
  auto it = kept_.find(kind);
  return it == kept_.end() ? 0 : it->second.size();
}
