// The red-packet types. A packet of type PassLevel, Task, Daily or Achieve is opened by the
// rewarded video of the ad type of the same name; None keeps the current type when the opened
// packet is shown.
#pragma once

#include <cstdint>
#include <string>

enum class RedenvelopeType : int32_t {
  None = 0,
  PassLevel = 1,
  Lucky = 2,
  Batter = 3,
  Task = 4,
  Daily = 5,
  Achieve = 6,
  Turntable = 7,
  Bubble = 8,
};

// The type's name ("PassLevel"), under which its rewarded video is asked for.
inline std::string RedenvelopeTypeName(RedenvelopeType type) {
  switch (type) {
    case RedenvelopeType::None:
      return "None";
    case RedenvelopeType::PassLevel:
      return "PassLevel";
    case RedenvelopeType::Lucky:
      return "Lucky";
    case RedenvelopeType::Batter:
      return "Batter";
    case RedenvelopeType::Task:
      return "Task";
    case RedenvelopeType::Daily:
      return "Daily";
    case RedenvelopeType::Achieve:
      return "Achieve";
    case RedenvelopeType::Turntable:
      return "Turntable";
    case RedenvelopeType::Bubble:
      return "Bubble";
  }
  return "";
}
