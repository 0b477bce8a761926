#include "game/util/TimerSchedule.h"

#include "engine/App.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace com::vemora::toolbox {

engine::Component* TimerSchedule::behaviour = nullptr;
engine::App* TimerSchedule::registeredApp = nullptr;

namespace {

engine::Routine RunAfter(double delay, std::function<void()> task) {
  co_await engine::WaitSeconds(delay);
  if (task) task();
}

// Whether the component still belongs to an object of the scene (its memory is still valid).
bool InScene(const engine::Object& obj, const engine::Component* c) {
  for (const auto& comp : obj.Components())
    if (comp.get() == c) return true;
  for (size_t i = 0; i < obj.ChildCount(); ++i)
    if (InScene(*obj.Child(i), c)) return true;
  return false;
}

}  // namespace

void TimerSchedule::Schedule(engine::Component* host, float delay, std::function<void()> task) {
  if (!host) return;
  engine::App& app = host->GetApp();
  if (registeredApp != &app) {
    registeredApp = &app;
    app.ClearOnTeardown(behaviour);
    app.ClearOnTeardown(registeredApp);
  }
  behaviour = host;
  host->StartRoutine(RunAfter(delay, std::move(task)));
}

void TimerSchedule::Cancel() {
  engine::Component* host = behaviour;
  behaviour = nullptr;
  if (!host) return;
  // The host may have been removed from the scene since it was scheduled on.
  auto* app = engine::App::Current();
  if (app && InScene(app->Root(), host)) host->StopAllRoutines();
}

}  // namespace com::vemora::toolbox
