// Red packets against the stand-in services: a new player's free packet, then a packet paid by a
// rewarded video of the ad network stand-in, whose signed verification id the services check,
// and the balance read back from the server.
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "bridge/standin/AdsStandin.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/rewards/RedEnvelopeUI.h"

namespace integration {
namespace {

using bridge::standin::AdsStandin;

class PacketGrant : public SignInFixture {
 protected:
  // The services' ad network prices every video at eCPM 10 and, since the game's time runs
  // ahead of the services' clock here, waits for no watch time.
  void EditServicesSettings(nlohmann::json& s) override {
    s["adNetwork"] = {{"minWatchSeconds", 0}, {"ecpm", {{{"min", 10}, {"max", 10}}}}};
  }

  // A run of the game with the ad bridge and controller on a quick ad network, and the packet
  // panel without layout.
  void StartGameWithAds() {
    StartGame(testing_support::WorldOptions().Ads());
    vemora_ = world_->vemora;
    packet_ = world_->Attach<RedEnvelopeUI>("packetUI");
  }
  // Starts the ad library and waits for a rewarded video.
  void StartAds() {
    world_->StartAds();
    ASSERT_TRUE(StepUntil([&] { return world_->ads->IsAvailableRewardVideo(); }));
  }

  // Opens a level packet and taps its open button; true once the opened page shows.
  bool OpenLevelPacket() {
    packet_->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
    packet_->OnClickGet();
    return StepUntil([&] { return packet_->getObjShown; });
  }

  CVemora* vemora_ = nullptr;
  RedEnvelopeUI* packet_ = nullptr;
};

TEST_F(PacketGrant, TheFreePacketThenAVideoPacketRollUpTheBalance) {
  StartGameWithAds();
  ASSERT_TRUE(SignIn("wx_packet_player"));
  StartAds();
  ASSERT_FALSE(record_->hasFristShowAdFree);

  ASSERT_TRUE(OpenLevelPacket());
  EXPECT_EQ(packet_->getNum_Text, "红包券x1000");
  EXPECT_TRUE(record_->hasFristShowAdFree);
  EXPECT_TRUE(AdsStandin::Current()->VerificationIds().empty());
  packet_->OnClickAccept();
  // 1000 coupons, a fifth of them held back for the piggy bank.
  ASSERT_TRUE(StepUntil([&] { return record_->userCoinsNum == 800; }));

  // The second packet needs the video; eCPM 10 pays 312 coupons.
  ASSERT_TRUE(OpenLevelPacket());
  EXPECT_EQ(AdsStandin::Current()->VerificationIds().size(), 1u);
  EXPECT_EQ(packet_->getNum_Text, "红包券x312");
  EXPECT_EQ(record_->totalWatchVideo, 1);
  EXPECT_EQ(record_->totalPacketGetSucceedNum, 2);
  packet_->OnClickAccept();
  ASSERT_TRUE(StepUntil([&] { return record_->userCoinsNum == 800 + 250; }));
}

TEST_F(PacketGrant, AVerificationIdPaysOnlyOnce) {
  StartGameWithAds();
  ASSERT_TRUE(SignIn("wx_packet_replay"));
  StartAds();
  record_->hasFristShowAdFree = true;
  ASSERT_TRUE(OpenLevelPacket());
  const std::string stid = AdsStandin::Current()->VerificationIds().back();
  packet_->OnClickAccept();
  ASSERT_TRUE(StepUntil([&] { return Idle() && record_->userCoinsNum == 250; }));

  // The same id again: refused by the services three times, then the player is told.
  packet_->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  vemora_->adType = AdType::PassLevel;
  vemora_->rewardEcpm = "10";
  vemora_->RequestReward(stid);
  EXPECT_TRUE(packet_->loadingMaskShown);
  ASSERT_TRUE(StepUntil([&] { return !packet_->loadingMaskShown; }, 20));
  EXPECT_EQ(UITextHint::inst->topTxt, "网络异常,请稍后重试!");
  EXPECT_FALSE(packet_->getObjShown);
  EXPECT_EQ(net_->retryTimes, 3);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(record_->userCoinsNum, 250);
}

}  // namespace
}  // namespace integration
