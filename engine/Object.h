// A scene object: a name, an active flag, a place in the hierarchy, a transform and components.
// Objects own their children; removal requested with Destroy happens at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class App;

class Object {
 public:
  Object(App& app, std::string name, Object* parent);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  App& GetApp() const { return *app_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  // Shows or hides the object; the components of every object whose active state in the
  // hierarchy changes by it hear OnEnable or OnDisable.
  void SetActive(bool active);

  // Hierarchy. Children are reported until their removal at the end of the frame.
  Object* Parent() const { return parent_; }
  Object* CreateChild(std::string name);
  size_t ChildCount() const { return children_.size(); }
  Object* Child(size_t i) const { return children_[i].get(); }
  // Direct child with that name, or null.
  Object* FindChild(const std::string& name) const;
  // Any descendant with that name (depth first), or null.
  Object* FindDescendant(const std::string& name) const;
  // Moves this object under another parent, keeping its world position when asked.
  void SetParent(Object* newParent, bool worldPositionStays = true);
  // Moves this object to the end of its parent's children (drawn last, in front).
  void SetAsLastSibling();
  // Objects below this one, at any depth.
  size_t DescendantCount() const;
  template <class F>
  void ForEachChild(F&& f) const {
    for (auto& c : children_) f(*c);
  }

  // Transform: local position and scale relative to the parent; no rotation.
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 world);
  Vec3 WorldScale() const;
  // Converts a point in this object's local space to world space.
  Vec3 TransformPoint(Vec3 local) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Destruction: marked now, removed by the App at the end of the frame.
  bool IsDestroyed() const { return destroyed_; }

 private:
  friend class App;
  void Attach(std::unique_ptr<Component> c);
  std::unique_ptr<Object> Detach(Object* child);
  void CallOnDestroy();

  App* app_;
  std::string name_;
  bool active_ = true;
  // Tells the components of this object and of its active descendants that they became active
  // (or inactive) in the hierarchy.
  void NotifyActive(bool active);
  bool destroyed_ = false;
  // Nothing in this object or below it has a frame's work: every component started and without
  // Update or FixedUpdate, every active child the same. Set by the App's frame, cleared by what
  // may bring work (a component, a child, a child shown).
  bool quiet_ = false;
  void Stir();
  Object* parent_;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
