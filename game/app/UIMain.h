// The main interface object: built from the interface resource, it fits the interface to the
// screen, holds the panels, and keeps the two name lists that tie the panels together (open
// panels and the places the player has been).
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

class AuditVerification;
class DailyUI;
class GameUI;
class LevelSelectUI;
class LoadingUI;
class LoginUI;
class MyPurseUI;
class PiggyBankUI;
class RedEnvelopeUI;
class SelfSettingUI;
class TaskUI;
class TipsUI;
class UINetErr;
class UITextHint;
class UIUpdate;
class VerificationUI;
class WithdrawalsUI;
namespace engine {
class Object;
}
namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

class UIMain : public engine::Component {
 public:
  static UIMain* inst;

  // Reference width/height ratio (9:16) of the camera fit.
  static constexpr float standardSize = 0.5625f;
  // Screens wider than this (width / height) are laid out as tablets.
  static constexpr float kPadRatio = 0.63f;
  // Screen width / height.
  float curSize = standardSize;
  float w_h_rate = standardSize;
  bool isPad = false;
  // Enables the play-time counter; set once the game screen is up (play time counts only
  // there).
  bool isGameStarted = false;
  // Engine time of the last play-time step.
  float preSaveTime = 0;
  // Screen fitting done.
  bool inited = false;
  // Seconds between two play-time steps.
  static constexpr float kPlayTimeStep = 5;

  // Panels open now, in opening order, no duplicates.
  std::vector<std::string> curPanel;
  // Places the player has been, most recent last.
  std::vector<std::string> endPos;

  // The interface scaler and the rectangle of the whole interface.
  engine::ui::Canvas* cScaler = nullptr;
  engine::ui::RectTransform* mainRect = nullptr;
  // The small busy overlay shown while a request the player waits for is under way.
  engine::Object* loadUI = nullptr;
  LoadingUI* uiLoading = nullptr;
  UITextHint* uiTextHint = nullptr;
  UINetErr* uiNetErr = nullptr;
  TipsUI* tipsUI = nullptr;
  LoginUI* loginUI = nullptr;
  SelfSettingUI* settingUI = nullptr;
  GameUI* gameUI = nullptr;
  LevelSelectUI* levelSelectUI = nullptr;
  RedEnvelopeUI* envelopeUI = nullptr;
  MyPurseUI* myPurseUI = nullptr;
  WithdrawalsUI* withdrawalsUI = nullptr;
  PiggyBankUI* piggyBankUI = nullptr;
  VerificationUI* verificationUI = nullptr;
  TaskUI* taskUI = nullptr;
  DailyUI* dailyUI = nullptr;
  UIUpdate* uiUpdate = nullptr;
  AuditVerification* auditVerification = nullptr;
  // The dimmed backdrop behind the popups, and the WeChat binding panel, where the interface
  // has them.
  engine::Object* MaskBack = nullptr;
  engine::Object* bindWechat = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Puts each panel's component on its panel object of the interface.
  void AttachPanels();
  // The loading screen with progress 0.
  void InitFirstUI();
  // The main interface: screen fitting, the scene start, the first-start reports.
  void InitUIMain();
  // Screen fitting, once.
  void init();
  // Registers an open panel and recomputes whether the board takes swipes.
  void AddCurrentPanel(const std::string& panelName);
  // Unregisters a panel and recomputes whether the board takes swipes.
  void RemovePanel(const std::string& panelName);
  // The place list of the main interface (nothing without one): the first entry of a place
  // removed, the last entry removed.
  static void RemovePlace(const std::string& place);
  static void PopPlace();
  // Shows or hides the busy overlay.
  void ShowLoadUI(bool state);
  // The app goes to the background (true) or comes back (false).
  void OnApplicationPause(bool pause);
  // Reports of the first start of the app (once) and of every start.
  void LogUserFirstStartApp();

 private:
  void UpdateGamePause();
  engine::Routine SceneStart();
  engine::Routine WaitForFirstLogin();
};
