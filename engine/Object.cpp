/*
 * Implements the object tree: activation, ownership moves, transforms and component lifetime. A
 * parent owns its children through unique_ptr while parent_ points back up, so a move has to
 * change both. World values are computed by walking up the parents on each call, not cached.
 * Changes that may bring new work go through Stir, which clears quiet_ from the object up to its
 * root.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/App.h"

namespace engine {

Object::Object(App& app, std::string name, Object* parent)
    : app_(&app), name_(std::move(name)), parent_(parent) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (active_ == active) return;
  // Under a hidden parent the state in the hierarchy stays inactive either way, so only the flag
  // changes and no component is told.
  const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  active_ = active;
  // Only showing needs this, as hiding brings no new work.
  if (active && parent_) parent_->Stir();
  if (parentActive) NotifyActive(active);
}

void Object::Stir() {
  for (Object* o = this; o; o = o->parent_) o->quiet_ = false;
}

void Object::NotifyActive(bool active) {
  // By index: a handler may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (active)
      c->OnEnable();
    else
      c->OnDisable();
  }
  // A child whose own flag is off is skipped with its whole subtree: nothing there changes state.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_) children_[i]->NotifyActive(active);
}

Object* Object::CreateChild(std::string name) {
  Stir();
  children_.push_back(std::make_unique<Object>(*app_, std::move(name), this));
  return children_.back().get();
}

Object* Object::FindChild(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Object* Object::FindDescendant(const std::string& name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Object* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

size_t Object::DescendantCount() const {
  size_t n = children_.size();
  for (auto& c : children_) n += c->DescendantCount();
  return n;
}

std::unique_ptr<Object> Object::Detach(Object* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Object> owned = std::move(*it);
  children_.erase(it);
  return owned;
}

// Does nothing for a root, for a null or unchanged parent, or for a parent inside this object's
// own subtree. Only the position can be kept: the world scale follows the new parents.
void Object::SetParent(Object* newParent, bool worldPositionStays) {
  if (!parent_ || !newParent || newParent == parent_) return;
  for (Object* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the move, while parent_ still leads through the old parents.
  Vec3 world = WorldPosition();
  std::unique_ptr<Object> self = parent_->Detach(this);
  parent_ = newParent;
  newParent->Stir();
  newParent->children_.push_back(std::move(self));
  if (worldPositionStays) SetWorldPosition(world);
}

void Object::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  if (it == siblings.end() || std::next(it) == siblings.end()) return;
  // Ownership is taken out first, so that erase destroys an empty pointer and not this object.
  std::unique_ptr<Object> self = std::move(*it);
  siblings.erase(it);
  siblings.push_back(std::move(self));
}

Vec3 Object::WorldScale() const {
  Vec3 s = localScale;
  for (const Object* p = parent_; p; p = p->parent_) s = s.Scaled(p->localScale);
  return s;
}

Vec3 Object::TransformPoint(Vec3 local) const {
  return WorldPosition() + local.Scaled(WorldScale());
}

// Recurses with TransformPoint up to the root. A local x of 3 under a root at x 10 with scale 2
// gives 10 + 3 * 2 = 16.
Vec3 Object::WorldPosition() const {
  if (!parent_) return localPosition;
  return parent_->TransformPoint(localPosition);
}

void Object::SetWorldPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vec3 origin = parent_->WorldPosition();
  Vec3 scale = parent_->WorldScale();
  Vec3 d = world - origin;
  // Inverts TransformPoint per axis: world x 16 under a parent at 10 with scale 2 gives 3. An axis
  // of scale 0 cannot be inverted and gets 0.
  localPosition = {scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0,
                   scale.z != 0 ? d.z / scale.z : 0};
}

void Object::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Stir();
  // Kept because c is empty after the move. Awake runs last, when the component already has its
  // object and can be found on it.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  raw->Awake();
}

void Object::CallOnDestroy() {
  // Children go first, so a component's OnDestroy runs after those of all objects below it.
  for (auto& c : children_) c->CallOnDestroy();
  for (auto& c : components_) {
    c->OnDestroy();
    c->ReleaseInstances();
    app_->Routines().StopAll(c.get());
  }
  app_->Tweens().KillTarget(this, false);
}

}  // namespace engine
