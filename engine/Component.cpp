/*
 * Passes a component's routine calls to the App found through its object, with the component
 * itself as the key that StopAllRoutines uses. Message handlers and claimed instance slots stay in
 * the component. Whatever goes through GetApp needs object_ set first; IsActiveAndEnabled alone
 * checks it for null.
 */
#include "engine/Component.h"

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

App& Component::GetApp() const {
  return object_->GetApp();
}

bool Component::IsActiveAndEnabled() const {
  return enabled && object_ && object_->ActiveInHierarchy() && !object_->IsDestroyed();
}

RoutineId Component::StartRoutine(Routine routine) {
  App& app = GetApp();
  // The caller then gets an empty id and the routine never reaches the App.
  if (object_->IsDestroyed()) return {};
  return app.Routines().Start(this, std::move(routine), app.FrameCount(), app.TimeExact());
}

void Component::StopRoutine(RoutineId id) {
  GetApp().Routines().Stop(id);
}

void Component::StopAllRoutines() {
  GetApp().Routines().StopAll(this);
}

void Component::RegisterMessage(const std::string& method,
                                std::function<void(const std::string&)> fn) {
  messages_[method] = std::move(fn);
}

void Component::KeepInstance(void* slot, std::function<void()> release,
                             std::function<void()> clear) {
  // The App's clear empties the slot whatever it holds, while release does so only if this
  // component is still in it.
  GetApp().ClearOnTeardown(slot, std::move(clear));
  // Registering a slot again replaces its release, so each slot has one entry.
  for (auto& [kept, fn] : instances_) {
    if (kept == slot) {
      fn = std::move(release);
      return;
    }
  }
  instances_.emplace_back(slot, std::move(release));
}

void Component::ReleaseInstances() {
  for (auto& [slot, release] : instances_) release();
  instances_.clear();
}

bool Component::ReceiveMessage(const std::string& method, const std::string& text) {
  auto it = messages_.find(method);
  if (it == messages_.end()) return false;
  auto fn = it->second;  // the handler may register others meanwhile
  fn(text);
  return true;
}

}  // namespace engine
