// The game screen: set up once at start-up, it lands the player in a level or on the level
// select, starts each level and reacts to a won one, and carries the buttons, the balance, the
// piggy-bank countdown, the coupon fly effect and the scrolling withdrawal notices that it
// shares with the level select.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "game/app/UIPanel.h"

namespace engine {
class Object;
namespace ui {
class Button;
class ContentSizeFitter;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine
class LevelSelectUI;
struct WithdrawPlayList;

class GameUI : public UIPanel<GameUI> {
 public:
  GameUI() : UIPanel<GameUI>("gameUI") {}

  // Buttons of the in-level part.
  engine::ui::Button* homeBtn = nullptr;
  engine::ui::Button* skipBtn = nullptr;
  engine::ui::Button* restartBtn = nullptr;
  engine::ui::Button* withdrawBtn = nullptr;
  engine::ui::Button* taskBtn = nullptr;
  engine::ui::Button* dailyBtn = nullptr;
  engine::ui::Button* piggyBankBtn = nullptr;
  // The notice strip: its object, the clipping rectangle, the moving text and its width fitter.
  engine::Object* noticeObj = nullptr;
  engine::ui::RectTransform* noticeMask = nullptr;
  engine::ui::Text* noticeText1Label = nullptr;
  engine::ui::RectTransform* noticeText1_Rect = nullptr;
  engine::ui::ContentSizeFitter* sizeFitter = nullptr;
  // The level select (a child of the game screen; found when first needed).
  LevelSelectUI* levelSelect = nullptr;
  // The in-level part of the screen (level label, balance, buttons); hidden while the level
  // select is shown.
  engine::Object* mainGameUi = nullptr;
  engine::ui::Text* piggyBankText = nullptr;
  engine::ui::Text* levelTextLabel = nullptr;
  engine::ui::Text* userAccountTextLabel = nullptr;
  // Template of the coupon fly effect, and where its coupons go (next to the balance).
  std::function<engine::Object*(engine::Object* parent)> effectPrefab;
  engine::Object* effectTarget = nullptr;

  // What the texts show: "关卡 N", the balance ("0.00" and the unit) and the notice.
  std::string levelText;
  std::string userAccountText;
  std::string noticeText1;
  // The notice strip is shown.
  bool noticeShown = false;

  bool inited = false;
  // The balance refresh waits until this is true; it is only ever set true.
  bool canRefreshUserAmount = true;
  // Engine time at which the current level was started or restarted.
  float levelStartTime = 0;
  // The countdown routine (0 before the first start), the time left until the next midnight of
  // the server clock, and whether the countdown is wanted.
  engine::RoutineId piggyCountDownRoutinue;
  std::chrono::duration<double> ts{0};
  bool isCountDown = false;
  // Engine time of the last notice request; a new list is wanted.
  float preRequestPlayListTime = 0;
  bool needRequest = false;
  // Seconds between two requests of the notice list.
  static constexpr float kPlayListRequestSpacing = 60;
  // Seconds the notice text takes to cross the strip.
  static constexpr float kNoticeSeconds = 4;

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
  // The coupon fly effect towards a target and towards the piggy-bank button; the level
  // select runs it with its own two targets.
  void PlayCouponEffect(engine::Object* target, engine::Object* piggyTarget);
  // The notice list has arrived with entries: shows the first.
  void ShowNotice();
  // The notice list is empty or failed: hides the strip and asks again later.
  void NeedRequest();
  // (Re)starts the countdown to the next midnight of the server clock.
  void StartPiggyCountDown();
  // Shows or hides the task and check-in buttons of the in-level part (shown once the free
  // first packet has been taken).
  void ShowTaskButtons(bool shown);
  // A time span as "hh:mm:ss" (the day part left out).
  static std::string FormatCountDown(std::chrono::duration<double> span);

  void OnClickHome();
  void OnClickSkip();
  void OnClickRestart();
  void OnClickWithdraw();
  void OnClickTask();
  void OnClickDaily();
  void OnClickPiggyBank();

  LevelSelectUI* LevelSelect();

 private:
  // The hint's place for the screen's shape.
  void PlaceHint();
  engine::Routine RefreshUserAmountAfter(float timer);
  engine::Routine PiggyCountDown();
  engine::Routine PacketFlySound();
  void AnimateNotice(const WithdrawPlayList& entry);
  void ShowCountDown();
  void RunStartGates();
};
