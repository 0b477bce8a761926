// Base of every behaviour attached to an Object: lifecycle hooks, routines and named messages.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class App;
class Object;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& GetObject() const { return *object_; }
  App& GetApp() const;

  // Called once when the component is added.
  virtual void Awake() {}
  // Called once before the first Update of the component.
  virtual void Start() {}
  // Called every frame. The first call of the base hook, which does nothing, marks the component
  // as one without it, so the frame passes over objects with nothing to run.
  virtual void Update() { noUpdate_ = true; }
  // Called on every fixed step (50 per second of game time); the base hook as Update's.
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  // Called when the owning object is removed at the end of the frame.
  virtual void OnDestroy() {}
  // Called when the owning object becomes active, or inactive, in the hierarchy (shown or
  // hidden, itself or through a parent).
  virtual void OnEnable() {}
  virtual void OnDisable() {}

  bool enabled = true;
  // Whether the component runs its hooks this frame (enabled and its object active).
  bool IsActiveAndEnabled() const;

  // Runs the routine up to its first wait now; the App resumes it on later frames.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Registers the handler of a message sent with App::SendMessage(objectName, method, text).
  void RegisterMessage(const std::string& method, std::function<void(const std::string&)> fn);
  // Delivers a message to this component; false when it has no such handler.
  bool ReceiveMessage(const std::string& method, const std::string& text);

  // Whether a new instance takes a slot over or the first one keeps it.
  enum class InstanceRule { TakeOver, KeepFirst };
  // Makes this component the static instance behind slot (its class's inst, instance or
  // Instance) until it is destroyed or the App goes. Returns whether this component is now the
  // instance.
  template <class T>
  bool RegisterInstance(T*& slot, InstanceRule rule = InstanceRule::TakeOver) {
    return RegisterInstance(slot, static_cast<T*>(this), rule);
  }
  // The same for a slot that holds another face of this component (a base it also derives
  // from, say): self is that face.
  template <class T>
  bool RegisterInstance(T*& slot, T* self, InstanceRule rule = InstanceRule::TakeOver) {
    if (rule == InstanceRule::KeepFirst && slot && slot != self) return false;
    slot = self;
    T** where = &slot;
    KeepInstance(
        where,
        [where, self] {
          if (*where == self) *where = nullptr;
        },
        [where] { *where = nullptr; });
    return true;
  }
  // Clears the static instances this component holds (done by its object after OnDestroy).
  void ReleaseInstances();

 private:
  friend class Object;
  friend class App;
  Object* object_ = nullptr;
  bool started_ = false;
  bool noUpdate_ = false, noFixedUpdate_ = false;
  std::unordered_map<std::string, std::function<void(const std::string&)>> messages_;
  void KeepInstance(void* slot, std::function<void()> release, std::function<void()> clear);
  std::vector<std::pair<void*, std::function<void()>>> instances_;

 public:
  bool HasStarted() const { return started_; }
  void MarkStarted() { started_ = true; }
};

}  // namespace engine
