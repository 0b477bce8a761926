// The game screen and the level select on the shipped layout, with the root object's services,
// the board, the panels the screen opens and a scripted game server. InitGameUI is left to each
// test.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/account/AuditVerification.h"
#include "game/account/SelfSettingUI.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/config/UIUpdate.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/maze/LevelSelectUI.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeSolver.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace level_test {

using Json = nlohmann::json;
constexpr float kDt = testing_support::World::kDt;

struct LevelWorld : testing_support::World {
  GameUI* game = nullptr;
  LevelSelectUI* select = nullptr;
  RedEnvelopeUI* packet = nullptr;
  PiggyBankUI* piggy = nullptr;
  DailyUI* daily = nullptr;
  AuditVerification* audit = nullptr;
  UIUpdate* update = nullptr;

  explicit LevelWorld(int w = 1080, int h = 1920)
      : World(testing_support::WorldOptions()
                  .Screen(w, h)
                  .Seed(7)
                  .CaptureLog()
                  .ScriptedServer()
                  .Board()
                  .Services(testing_support::kServerServices | testing_support::kLevelManager |
                            testing_support::kMusicManager)
                  .ShippedLayout()
                  .Main()
                  .Popups()) {
    config->apkautoupdate = 0;  // the update check has a test of its own
    if (!ui) return;
    // Loading is over by the time the game screen comes up.
    if (engine::Object* loading = Element("uiLoading")) loading->SetActive(false);
    Attach<SelfSettingUI>("settingUI");
    game = Attach<GameUI>("gameUI");
    select = Attach<LevelSelectUI>("levelSelectUI");
    // The panels the screen opens (their own layouts come with their screens).
    packet = Attach<RedEnvelopeUI>("packetUI");
    piggy = Attach<PiggyBankUI>("piggyUI");
    Attach<MyPurseUI>("purseUI");
    Attach<TaskUI>("taskUI");
    daily = Attach<DailyUI>("dailyUI");
    audit = Attach<AuditVerification>("AuditVerificationUI");
    update = Attach<UIUpdate>("updateUI");
    app.Step(kDt);
  }

  // The player leaves the red packet (its own buttons come with the packet's screen).
  void ClosePacket() {
    packet->GetObject().SetActive(false);
    main->RemovePanel("packetUI");
  }

  // Waits for the board to take swipes, then paints it out with the solver's moves.
  void PlayCurrentLevel() {
    ASSERT_TRUE(app.StepUntil([&] { return !maze->isFinishGame && !maze->isMove; }, 600, kDt));
    auto moves = MazeSolver::Solve(maze->curData);
    ASSERT_TRUE(moves);
    for (Dir d : *moves) {
      if (maze->isFinishGame) break;
      Swipe(d);
      ASSERT_TRUE(app.StepUntil([&] { return !maze->isMove; }, 600, kDt));
    }
  }
};

}  // namespace level_test
