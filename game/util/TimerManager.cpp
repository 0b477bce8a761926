#include "game/util/TimerManager.h"

#include <algorithm>

#include "engine/App.h"
#include "game/util/CFunc.h"
#include "game/util/CountDownTimer.h"

namespace com::vemora::toolbox {

TimerManager* TimerManager::instance = nullptr;

void TimerManager::Awake() {
  // The first manager stays the instance for the whole run.
  RegisterInstance(instance, InstanceRule::KeepFirst);
}

void TimerManager::FixedUpdate() {
  DateTime now = defaultTimeHander ? defaultTimeHander() : CFunc::LocalNow();
  // A callback may add or remove timers: walk a copy and skip the ones removed meanwhile.
  std::vector<CountDownTimer*> timers = timerList;
  for (CountDownTimer* timer : timers) {
    if (std::find(timerList.begin(), timerList.end(), timer) == timerList.end()) continue;
    timer->UpdateTimer(now);
  }
}

void TimerManager::AddTimer(CountDownTimer* timer) {
  if (!timer) return;
  if (std::find(timerList.begin(), timerList.end(), timer) != timerList.end()) return;
  timerList.push_back(timer);
}

void TimerManager::RemoveTimer(CountDownTimer* timer) {
  if (timerList.empty()) return;
  auto it = std::find(timerList.begin(), timerList.end(), timer);
  if (it != timerList.end()) timerList.erase(it);
}

}  // namespace com::vemora::toolbox
