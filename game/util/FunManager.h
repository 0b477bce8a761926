// The second server clock: the instant the configuration reply gave, carried forward by the
// system tick count. Added to the root object at start-up; reached through inst.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/Component.h"

class FunManager : public engine::Component {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static FunManager* inst;

  void Awake() override;

  // Stores the instant (type 1: from a server's "Date" header, 0: the local clock) and the
  // tick count at which it was taken.
  void SetServerTime(int type, DateTime instant);
  // The stored instant plus the ticks passed since; the local now before any SetServerTime or
  // when the tick count has gone backwards (or run more than 24 days past it).
  DateTime GetServerDateTime() const;
  int TimeType() const { return _timeType; }

  bool servertimegeted = false;
  DateTime _serverBeginDatetime{};
  int32_t _serverBeginTickCount = 0;
  int _timeType = 0;
};
