// The game screen: starts each level and reacts to a won one, shows the balance and the
// scrolling withdrawal notices.
#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class Object;
}

class GameUI : public engine::Component {
 public:
  static GameUI* Instance;

  // The in-level part of the screen (board view, level label, buttons); hidden while the level
  // select is shown.
  engine::Object* mainGameUi = nullptr;

  std::string levelText;
  // Engine time at which the current level was started or restarted.
  float levelStartTime = 0;
  // The balance refresh waits until this is true; it is only ever set true.
  bool canRefreshUserAmount = true;
  // The balance as written ("0.00" followed by the unit).
  std::string userAccountText;
  // The notice strip is shown, with the text of the notice it shows.
  bool noticeShown = false;
  std::string noticeText1;
  // Engine time of the last notice request; a new list is wanted.
  float preRequestPlayListTime = 0;
  bool needRequest = false;
  // Seconds between two requests of the notice list.
  static constexpr float kPlayListRequestSpacing = 60;

  void Awake() override;
  void Update() override;

  // Sets the screen up; called once by the start-up with shouldCreat true.
  void InitGameUI(bool shouldCreat);
  // Builds and starts the level `curLevel`.
  void LevelStart();
  // Called once per won level, by the painting step or the skip button.
  void ShowLevelComplete();
  // Writes the balance at once.
  void RefreshUserInfo();
  // Writes the balance after `timer` seconds, once refreshing is allowed (only while the
  // screen is active).
  void RefreshUserAmount(float timer);
  // The coupon fly effect from the red-packet panel to the balance and the piggy button.
  void ShowRedPacketEffect();
  // The notice list has arrived with entries: shows the first.
  void ShowNotice();
  // The notice list is empty or failed: hides the strip and asks again later.
  void NeedRequest();

 private:
  engine::Routine RefreshUserAmountAfter(float timer);
};
