// The network manager with the player record and the screens its handlers call (without their
// layout), against a scripted game server that answers each path with a set envelope and notes
// every request.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/account/LoginUI.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/maze/GameUI.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"
#include "game/server/NetworkManager.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace server_test {

class ApiFixture : public ::testing::Test, public testing_support::World {
 protected:
  ApiFixture()
      : World(testing_support::WorldOptions()
                  .CaptureLog()
                  .ScriptedServer()
                  .Services(testing_support::kServerServices)
                  .Main()
                  .Popups()) {
    gameUI = Attach<GameUI>("gameUI");
    purse = Attach<MyPurseUI>("myPurseUI");
    piggy = Attach<PiggyBankUI>("piggyBankUI");
    packet = Attach<RedEnvelopeUI>("envelopeUI");
    withdrawals = Attach<WithdrawalsUI>("withdrawalsUI");
    verification = Attach<VerificationUI>("verificationUI");
    login = Attach<LoginUI>("loginUI");
    vemora = Attach<CVemora>("CVemora");
  }
  void SetUp() override { ASSERT_NE(UserData::inst, nullptr); }

  // Starts counting a sign-in load without sending its reads.
  void Counting() {
    net->needLoadOk = true;
    net->loadOkNum = 0;
    net->errorNum = 0;
  }

  GameUI* gameUI = nullptr;
  MyPurseUI* purse = nullptr;
  PiggyBankUI* piggy = nullptr;
  RedEnvelopeUI* packet = nullptr;
  WithdrawalsUI* withdrawals = nullptr;
  VerificationUI* verification = nullptr;
  LoginUI* login = nullptr;
};

}  // namespace server_test
