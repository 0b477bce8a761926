// The game's analytics vocabulary: the user properties and events it reports. A component of
// the start-up object, reached through inst.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

class CAnalytics : public engine::Component {
 public:
  static CAnalytics* inst;

  void Awake() override;
  void OnDestroy() override;

  // Adds one user property and sends it at once.
  void WriteSingleAttrib(const std::string& key, const nlohmann::json& data);
  // "loading_days": the login day count of the legacy user record.
  void OnLoadingDays();

  // The user properties given so far, in order; sending them on to the analytics bridge is
  // the job of the analytics client.
  std::vector<std::pair<std::string, nlohmann::json>> userProperties;
};
