// The configuration loader: the server time reference of the game's clock and the message
// table. One instance, reached through inst.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "engine/Component.h"

class XMLRoot : public engine::Component {
 public:
  static XMLRoot* inst;

  void Awake() override;
  void OnDestroy() override;

  // Server time reference: the local now when the loader is created, replaced by the "Date"
  // header of the configuration reply; startTime is the game time at which it was taken.
  std::chrono::system_clock::time_point serverTime{};
  float startTime = 0;

  // The message table (message id to format text); this game never fills it.
  std::map<int32_t, std::string> langXML;
};
