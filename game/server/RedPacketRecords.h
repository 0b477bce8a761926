// Reply records of the red-packet grants: the free first packet and the packet after a video.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

// "/redPacket/drawAppoint": coupons paid at once and held back.
struct AddRedPacketToUser {
  int32_t coinAmount = 0, coinFreeze = 0;
  float coinAmountRmb = 0, coinFreezeRmb = 0;
  void Read(const nlohmann::json& j);
};

// "/redPacket/drawAppoint/v2": awardFlag tells whether the packet was granted.
struct AddRedPacketToUserWithVerification {
  int32_t coinAmount = 0, coinFreeze = 0;
  bool awardFlag = false;
  void Read(const nlohmann::json& j);
};
