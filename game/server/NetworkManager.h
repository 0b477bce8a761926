// The game's client of the game server: the sign-in load counters and the requests. A component
// of the start-up object, reached through inst.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"

class NetworkManager : public engine::Component {
 public:
  static NetworkManager* inst;

  void OnDestroy() override;
  // Registers this component as the instance when none is set.
  void InitNetworkManager();

  // The sign-in load is being counted; replies applied and failed; replies of a full load.
  bool needLoadOk = false;
  int32_t loadOkNum = 0;
  int32_t errorNum = 0;
  int32_t maxNum = 4;

  // The sign-in reads: user info, account, stored contents, withdrawal tiers.
  void GetUserInfo();
  void GetUserAccountInfo();
  void GetUserContentInfo();
  void GetWithdrawDic();

  // Requests asked for, by operation name, until the HTTP layer sends them for real.
  std::vector<std::string> requested;
};
