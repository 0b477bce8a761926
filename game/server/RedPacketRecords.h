// Reply records of the red-packet grants: the free first packet and the packet after a video.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "game/util/JsonFields.h"

// "/redPacket/drawAppoint": coupons paid at once and held back.
struct AddRedPacketToUser {
  int32_t coinAmount = 0, coinFreeze = 0;
  float coinAmountRmb = 0, coinFreezeRmb = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("coinAmount", self.coinAmount);
    field("coinFreeze", self.coinFreeze);
    field("coinAmountRmb", self.coinAmountRmb);
    field("coinFreezeRmb", self.coinFreezeRmb);
  }
};

// "/redPacket/drawAppoint/v2": awardFlag tells whether the packet was granted.
struct AddRedPacketToUserWithVerification {
  int32_t coinAmount = 0, coinFreeze = 0;
  bool awardFlag = false;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("coinAmount", self.coinAmount);
    field("coinFreeze", self.coinFreeze);
    field("awardFlag", self.awardFlag);
  }
};
