// The start-up's legacy player object: sets itself up from the legacy user record once the
// configuration is applied, keeps the advertising id, and writes the record when it changed.
#pragma once

#include <string>

namespace engine {
class Object;
}

class NetLiving {
 public:
  // Scene object "player" with its child "npcPos"; the version code and advertising id checks.
  void InitNet();
  // Writes the legacy record when it is marked for saving.
  void saveuserData(bool skm);
  // The advertising id from the ad SDK: stored as adsid and reported.
  void SetAccountId(const std::string& id);

  engine::Object* player = nullptr;
};
