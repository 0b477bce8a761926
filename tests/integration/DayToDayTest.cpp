// One player's two days against the stand-in services, through the real start-up and the shipped
// interface: on the first day a new player plays, checks in, claims two daily tasks and an
// achievement step, each through its red packet and video; the services' clock is then moved to
// the next day (their --server-clock-offset), the piggy bank opens by itself at the start with
// what the first day held back, is taken, and the check-in opens after it. The ledger balances.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/account/LoginUI.h"
#include "game/ads/AdsManager.h"
#include "game/app/UIMain.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeSolver.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"
#include "services/ServicesServer.h"
#include "services/SqliteStorage.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace {

// 2026-06-15 10:00 in Shanghai, the services' calendar.
constexpr long long kFirstDay = 1781488800;

class DayToDay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ad network waits for no watch time: the game's time runs ahead of the services' clock.
    auto settings = nlohmann::json::parse(*engine::files::ReadAll(
        std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json"));
    settings["adNetwork"]["minWatchSeconds"] = 0;
    options_.dataDir = servicesDir_.Path();
    options_.settingsFile = servicesDir_.Path() + "/settings.json";
    ASSERT_TRUE(engine::files::WriteAtomic(options_.settingsFile, settings.dump()));
    options_.clock = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(kFirstDay));
    };
    StartServices(0);
  }
  void TearDown() override {
    world_.reset();
    if (server_) server_->Stop();
  }

  void StartServices(long long clockOffsetSeconds) {
    if (server_) server_->Stop();
    options_.clockOffsetSeconds = clockOffsetSeconds;
    server_ = std::make_unique<services::ServicesServer>(options_);
    ASSERT_TRUE(server_->Start());
  }
  // A run of the game on the device's folder, from its splash scene on.
  void Launch() {
    world_.reset();
    world_ = std::make_unique<testing_support::World>(
        testing_support::WorldOptions()
            .DataDir(deviceDir_.Path())
            .Screen(720, 1280)
            .TimeZone("Asia/Shanghai")
            .ServerAt(server_->BaseUrl())
            .Setting("_resUrl", server_->BaseUrl())
            .Setting("antiAddictionUrl", server_->BaseUrl())
            .Setting("adNetworkUrl", server_->BaseUrl())
            .Setting("wechatServiceUrl", server_->BaseUrl())
            .MainScene());
    // The interface the main scene builds is where the taps and lookups go.
    ASSERT_TRUE(StepUntil([] { return UIMain::inst != nullptr; }));
    world_->ui = &UIMain::inst->GetObject();
  }
  testing_support::World& W() { return *world_; }
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 20) {
    return W().StepUntil(pred, realSeconds);
  }
  // No reply of the game server is awaited.
  bool Settle() {
    return StepUntil([&] {
      return NetworkManager::inst && W().app.Routines().Count(NetworkManager::inst) == 0 &&
             W().app.Http().InFlight() == 0;
    });
  }
  UserDataStorage& Record() { return *UserDataStorage::inst; }

  void PlayALevel() {
    MazeGameManager* maze = MazeGameManager::inst;
    ASSERT_TRUE(maze);
    ASSERT_TRUE(
        StepUntil([&] { return !maze->isFinishGame && !maze->isMove && maze->isGamePause; }));
    auto moves = MazeSolver::Solve(maze->curData);
    ASSERT_TRUE(moves);
    for (Dir d : *moves) {
      W().Swipe(d);
      ASSERT_TRUE(StepUntil([&] { return !maze->isMove; }));
      if (maze->isFinishGame) break;
    }
    ASSERT_TRUE(StepUntil([&] { return W().Registered("packetUI"); }));
  }
  // Opens the packet on screen (after its video, but the free first one), and accepts it once
  // the server has granted it; the account is read again after.
  void TakePacket() {
    ASSERT_TRUE(W().Registered("packetUI"));
    ASSERT_TRUE(StepUntil([] {
      return ORBSDK::AdsManager::instance && ORBSDK::AdsManager::instance->IsAvailableRewardVideo();
    }));
    W().Tap("packetUI/getBtn");
    ASSERT_TRUE(StepUntil([&] { return W().Shown("packetUI/get_obj"); }));
    W().Tap("packetUI/acceptBtn");
    ASSERT_TRUE(StepUntil([&] { return !W().Registered("packetUI"); }));
    ASSERT_TRUE(Settle());
  }
  // Taps a button that opens a red packet and takes it.
  void ClaimThrough(const std::string& button) {
    ASSERT_TRUE(W().Shown(button)) << button;
    W().Tap(button);
    TakePacket();
  }

  testing_support::TempDir servicesDir_, deviceDir_;
  services::ServicesOptions options_;
  std::unique_ptr<services::ServicesServer> server_;
  std::unique_ptr<testing_support::World> world_;
};

TEST_F(DayToDay, YesterdaysHeldBackCouponsOpenThePiggyBankAndTheCheckInFollows) {
  // Day 1: a new player through the login screen, straight into level 1.
  Launch();
  ASSERT_TRUE(StepUntil([] {
    return LoginUI::inst && LoginUI::inst->loginObj && LoginUI::inst->loginObj->ActiveInHierarchy();
  }));
  LoginUI::inst->userProtocol->SetIsOn(true);
  LoginUI::inst->LoginBtn->onClick.Invoke();
  ASSERT_TRUE(StepUntil([&] { return W().Registered("gameUI"); }));
  const long long player = UserData::inst->cid.get();
  EXPECT_FALSE(W().Shown("mainGameUi/taskBtn")) << "tasks wait for the free packet";
  PlayALevel();
  TakePacket();  // the free first packet
  EXPECT_TRUE(W().Shown("mainGameUi/taskBtn"));
  PlayALevel();
  TakePacket();  // a packet after its video

  // The check-in through its packet.
  W().Tap("mainGameUi/dailyBtn");
  ASSERT_TRUE(W().Registered("dailyUI"));
  ClaimThrough("checkInBtn");
  EXPECT_TRUE(Record().isTodayCheck);
  EXPECT_EQ(Record().checkInDays, 1);
  W().Tap("dailyUI/bottomCloseBtn");

  // Two daily tasks (the login and the check-in) and the check-in achievement's first step.
  W().Tap("mainGameUi/taskBtn");
  ASSERT_TRUE(W().Registered("taskUI"));
  ClaimThrough("taskOne1/getBtn");
  ClaimThrough("taskOne2/getBtn");
  W().Tap("achieveBtn");
  ClaimThrough("achieveOne5/getBtn");
  EXPECT_EQ(TaskUI::Instance->GetUserAchieveRecievedList(), "0,0,0,0,1,0");
  EXPECT_EQ(Record().curTaskRecievedList, "1,1,0,0,0,0");
  EXPECT_EQ(Record().totalTaskGetNum, 2);
  EXPECT_EQ(Record().totalAchieveGetNum, 1);
  EXPECT_EQ(Record().totalPacketGetSucceedNum, 6);
  W().Tap("taskUI/bottomCloseBtn");
  ASSERT_TRUE(Settle());
  // What today's six packets held back, as the account shows it.
  const auto heldBack = static_cast<long long>(Record().userTodayPiggyNum);
  EXPECT_GT(heldBack, 0);
  EXPECT_EQ(Record().userYestodayPiggyNum, 0.f);
  const long long balanceDay1 = Record().userCoinsNum;
  world_.reset();

  // Day 2: the services' clock a day ahead; the same device comes back.
  StartServices(24 * 3600);
  Launch();
  ASSERT_TRUE(StepUntil([&] { return W().Registered("gameUI"); }));
  // The piggy bank opened by itself with yesterday's coupons.
  ASSERT_TRUE(W().Registered("piggyUI"));
  PiggyBankUI* piggy = PiggyBankUI::inst;
  EXPECT_EQ(piggy->enterMode, "auto");
  EXPECT_EQ(piggy->amountText, std::to_string(heldBack));
  EXPECT_TRUE(piggy->canRecieve);
  // A new day: the check-in and the daily tasks start afresh, the achievement stays.
  EXPECT_FALSE(Record().isTodayCheck);
  EXPECT_EQ(Record().curTaskRecievedList, "0,0,0,0,0,0");
  EXPECT_EQ(Record().curAchieveCarriedOutList(), "0,0,0,0,1,0");
  W().Tap("piggyUI/getButton");
  ASSERT_TRUE(StepUntil([&] { return !piggy->canRecieve; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Record().userCoinsNum, balanceDay1 + heldBack);
  EXPECT_EQ(Record().totalPiggyGetNum, 1);
  EXPECT_EQ(piggy->amountText, "0");
  W().Tap("piggyUI/bottomCloseBtn");
  // The check-in follows the automatic piggy bank.
  EXPECT_FALSE(W().Registered("piggyUI"));
  ASSERT_TRUE(W().Registered("dailyUI"));
  EXPECT_EQ(DailyUI::Instance->enterMode, "auto");
  EXPECT_TRUE(DailyUI::Instance->checkInEnabled);
  world_.reset();
  server_->Stop();
  server_.reset();

  // Every coupon granted and taken is in the ledger; nothing is held back any more.
  services::SqliteStorage storage(
      (std::filesystem::path(servicesDir_.Path()) / "services.sqlite3").string());
  const services::LedgerAudit audit = storage.Audit(player);
  EXPECT_EQ(audit.balance, audit.ledgerCoins);
  EXPECT_EQ(audit.frozen, audit.ledgerFrozen);
  EXPECT_EQ(audit.balance, balanceDay1 + heldBack);
  EXPECT_EQ(audit.frozen, 0);
}

}  // namespace
