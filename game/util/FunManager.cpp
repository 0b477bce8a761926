#include "game/util/FunManager.h"

#include "engine/App.h"
#include "game/util/CFunc.h"

FunManager* FunManager::inst = nullptr;

void FunManager::Awake() {
  RegisterInstance(inst);
}

void FunManager::SetServerTime(int type, DateTime instant) {
  _serverBeginDatetime = instant;
  _timeType = type;
  servertimegeted = true;
  _serverBeginTickCount = GetApp().TickCount();
}

FunManager::DateTime FunManager::GetServerDateTime() const {
  if (!servertimegeted) return CFunc::LocalNow();
  // The tick count is a signed 32-bit number that wraps after about 24.8 days; the difference
  // is taken modulo 2^32 so that an interval spanning the wrap still counts right.
  uint32_t diff =
      static_cast<uint32_t>(GetApp().TickCount()) - static_cast<uint32_t>(_serverBeginTickCount);
  int32_t elapsed = static_cast<int32_t>(diff);
  if (elapsed < 0) return CFunc::LocalNow();
  return _serverBeginDatetime + std::chrono::milliseconds(elapsed);
}
