// The game against the stand-in services in their fault mode: the game server's endpoints of
// sign-in, the account, withdrawals, packets and reports, each under every fault (no answer, a late
// one, HTTP 500, garbage, records of the wrong shape). The game keeps running, never shows coupons
// the services did not grant, says what it has to say, takes no faulty answer for the real one, and
// gets the real answer once the fault is lifted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

#include "SignInFixture.h"
#include "game/ads/AdsManager.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "services/FaultInjector.h"

namespace integration {
namespace {

using Fault = services::FaultInjector::Fault;

constexpr const char* kAccount = "wx_fault_player";
constexpr const char* kLevelDocument = R"({"levelData":{"curLevel_Copy2":7}})";
constexpr const char* kFreePacket = "/redPacket/drawAppoint";
// The packet a rewarded video pays, the one call with a time-out of its own.
constexpr const char* kVideoPacket = "/redPacket/drawAppoint/v2";
constexpr const char* kPacketHint = "网络异常,请稍后重试!";

const char* const kEndpoints[] = {
    "/login",
    "/user/info",
    "/user/content/info",
    "/user/content/update",
    "/account/info",
    "/account/withdraw/dictionary",
    "/account/withdraw/list",
    "/account/withdraw/playList",
    kFreePacket,
    kVideoPacket,
    // What the game only reports, answered or not: the services keep it.
    "/user/saveEcpm",
    "/user/saveAttrCode",
    "/event/record/save",
};
const Fault kFaults[] = {Fault::kRefuse, Fault::kDelay, Fault::kServerError, Fault::kGarbage,
                         Fault::kWrongShape};

class FaultInjection : public SignInFixture,
                       public ::testing::WithParamInterface<std::tuple<const char*, Fault>> {
 protected:
  // The ad network prices every video alike and waits for no watch time (the game's time runs
  // ahead of the services' clock here).
  void EditServicesSettings(nlohmann::json& s) override {
    s["adNetwork"] = {{"minWatchSeconds", 0}, {"ecpm", {{{"min", 10}, {"max", 10}}}}};
  }
  void EditServicesOptions(services::ServicesOptions& options) override {
    options.faults = faults_;
    options.ioThreads = 1;
    options.workerThreads = 2;
  }

  // A number the services' database holds (the first column of the first row; -1 when none).
  long long ServicesNumber(const char* sql) {
    sqlite3* db = nullptr;
    long long number = -1;
    const std::string path = servicesDir_.Path() + "/services.sqlite3";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        number = sqlite3_column_int64(stmt, 0);
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return number;
  }
  // The coupons the services hold for the player (none before the first sign-in).
  long long ServicesCoins() {
    return std::max(0LL, ServicesNumber("SELECT COALESCE(MAX(coin_total), 0) FROM users"));
  }
  // What the game shows as the player's coupons is never more than the services granted.
  void CheckCoupons() {
    const long long shown = record_->userCoinsNum;
    if (shown > ServicesCoins()) {
      ADD_FAILURE() << "the game shows " << shown << " coupons, the services hold "
                    << ServicesCoins();
    }
  }

  bool TakeFreePacket() {
    net_->AddRedPacketToUser(1000);
    return StepUntil([&] { return Idle() && record_->userCoinsNum > 0; });
  }

  // Forgets what the endpoint's last answer left, so that Landed tells a new one.
  void Forget(const std::string& path) {
    if (path == "/user/info") net_->userInfo.reset();
    if (path == "/user/content/info") net_->userContent.reset();
    if (path == "/account/info") record_->userCoinsNum = -1;
    if (path == "/account/withdraw/dictionary") net_->withdrawDic.reset();
    if (path == "/account/withdraw/list") net_->withdrawalsRecords.reset();
    if (path == "/account/withdraw/playList") net_->withdrawPlayLists.reset();
    if (path == kVideoPacket && UITextHint::inst) UITextHint::inst->topTxt.clear();
  }
  // The call is over: no request out, and for the video packet (whose video plays first) the
  // packet open or the player told.
  bool Settled(const std::string& path) {
    if (!Idle()) return false;
    return path != kVideoPacket || packet_->getObjShown || world_->Hint() == kPacketHint;
  }
  // Steps until the call is over (at most 40 s: the video packet may wait out its time-out on
  // each of its three sends), checking the coupons shown at every frame.
  bool StepUntilSettled(const std::string& path) {
    return StepUntil(
        [&] {
          CheckCoupons();
          return Settled(path);
        },
        40);
  }
  // Calls the endpoint the way the game does.
  void Act(const std::string& path) {
    if (path == "/login") net_->WxLogin(WeChatCode(kAccount, "小明"));
    if (path == "/user/info") net_->GetUserInfo();
    if (path == "/user/content/info") net_->GetUserContentInfo();
    if (path == "/user/content/update") net_->SetUserContentInfo(3, kLevelDocument);
    if (path == "/account/info") net_->GetUserAccountInfo();
    if (path == "/account/withdraw/dictionary") net_->GetWithdrawDic();
    if (path == "/account/withdraw/list") net_->GetWithdrawalsRecord(1, 10);
    if (path == "/account/withdraw/playList") net_->GetWithdrawPlayList();
    if (path == kFreePacket) net_->AddRedPacketToUser(1000);
    if (path == "/user/saveEcpm") net_->OnUploadUserLevel(37);
    if (path == "/user/saveAttrCode") net_->UploadUserAttrCode("fault-attr");
    if (path == "/event/record/save") net_->UploadUserAdInfo("fault-slot", "12.5", 1);
    if (path == kVideoPacket) {
      // A level packet: the video plays, the packet opens, the player takes it.
      record_->hasFristShowAdFree = true;
      packet_->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
      packet_->OnClickGet();
    }
  }
  // The real answer reached the game (or, for a save, the services).
  bool Landed(const std::string& path) {
    if (path == "/login")
      return net_->loadOkNum >= net_->maxNum && net_->errorNum == 0 && net_->userInfo;
    if (path == "/user/info") return net_->userInfo.has_value();
    if (path == "/user/content/info") return net_->userContent.has_value();
    if (path == "/user/content/update") {
      auto contents = ServerContents();
      return contents && contents->content3 == kLevelDocument;
    }
    if (path == "/account/info") return record_->userCoinsNum == ServicesCoins();
    if (path == "/account/withdraw/dictionary")
      return net_->withdrawDic && !net_->withdrawDic->empty();
    if (path == "/account/withdraw/list") return net_->withdrawalsRecords.has_value();
    if (path == "/account/withdraw/playList") return net_->withdrawPlayLists.has_value();
    if (path == kFreePacket) return record_->userCoinsNum > 0;
    if (path == kVideoPacket) return packet_->getObjShown;
    if (path == "/user/saveEcpm") return ServicesNumber("SELECT MAX(levels) FROM users") == 37;
    if (path == "/user/saveAttrCode")
      return ServicesNumber("SELECT COUNT(*) FROM users WHERE attr_code = 'fault-attr'") == 1;
    if (path == "/event/record/save")
      return ServicesNumber("SELECT COUNT(*) FROM ad_events WHERE ad_slot_id = 'fault-slot'") == 1;
    ADD_FAILURE() << "no way to tell an answer of " << path;
    return false;
  }

  RedEnvelopeUI* packet_ = nullptr;
  std::shared_ptr<services::FaultInjector> faults_ = std::make_shared<services::FaultInjector>();
};

TEST_P(FaultInjection, TheGameStaysUpShowsNoUngrantedCouponsAndRecovers) {
  const std::string path = std::get<0>(GetParam());
  const Fault fault = std::get<1>(GetParam());
  if (path == kVideoPacket) {
    StartGame(testing_support::WorldOptions().Ads());
    packet_ = world_->Attach<RedEnvelopeUI>("packetUI");
  } else {
    StartGame();
  }
  if (path != "/login") {
    ASSERT_TRUE(SignIn(kAccount));
    if (path != kFreePacket) ASSERT_TRUE(TakeFreePacket());
  }
  if (path == kVideoPacket) {
    world_->StartAds();
    ASSERT_TRUE(StepUntil([&] { return world_->ads->IsAvailableRewardVideo(); }));
  }
  const long long before = ServicesCoins();
  Forget(path);

  faults_->Set(path, fault);
  Act(path);
  // The game keeps drawing its frames while the call is out, and settles.
  const uint64_t frame = app_->FrameCount();
  ASSERT_TRUE(StepUntilSettled(path));
  if (path == kVideoPacket) {
    // The player is told, whatever went wrong, and the packet's busy view goes.
    EXPECT_EQ(world_->Hint(), kPacketHint);
    EXPECT_FALSE(packet_->loadingMaskShown);
  }
  // A late answer comes after all where the call has no time-out of its own; the video packet
  // gives up on it, though the services may pay it once it arrives.
  const bool late = fault == Fault::kDelay;
  if (late) EXPECT_GT(app_->FrameCount(), frame + 60) << "the game stood still while it waited";
  if (!late || path == kVideoPacket)
    EXPECT_FALSE(Landed(path)) << "a faulty answer was taken for the real one";
  if (!late) EXPECT_EQ(ServicesCoins(), before);
  if (path == "/login" && !late) {
    // Whatever went wrong, the player is told the sign-in did not go through.
    EXPECT_EQ(world_->Hint(), NetworkManager::kNetworkHint);
  }
  if (path == "/account/withdraw/list" && fault == Fault::kRefuse) {
    // A list the player asked for that cannot be fetched says so.
    EXPECT_EQ(world_->Hint(), NetworkManager::kNetworkHint);
  }
  if (path == kFreePacket && !late) {
    // The player is told, and no packet shows.
    EXPECT_EQ(world_->Tip(), "网络异常,请稍后再试!");
    EXPECT_EQ(record_->userCoinsNum, 0);
  }

  faults_->Lift(path);
  if (!Landed(path)) {
    Forget(path);
    Act(path);
    ASSERT_TRUE(StepUntilSettled(path));
  }
  EXPECT_TRUE(Landed(path)) << "no recovery once the fault was lifted";
  // What the game shows in the end is what the services hold.
  net_->GetUserAccountInfo();
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(record_->userCoinsNum, ServicesCoins());
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, Fault>>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = std::get<0>(info.param); *c; ++c) {
    if (*c == '/') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return name + "_" + services::FaultInjector::NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryEndpointEveryFault, FaultInjection,
                         ::testing::Combine(::testing::ValuesIn(kEndpoints),
                                            ::testing::ValuesIn(kFaults)),
                         CaseName);

}  // namespace
}  // namespace integration
