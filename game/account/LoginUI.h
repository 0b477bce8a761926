// The login screen: the two WeChat login views with their agreement toggles, the short tip,
// the privacy and agreement links, and the loading view shown while the player's data arrives.
// Reached through inst.
#pragma once

#include <string>

#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/app/UIPanelBase.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class Text;
class Toggle;
}  // namespace engine::ui

class LoginUI : public UIPanelBase {
 public:
  static LoginUI* inst;

  // The tip stays fully visible this long, then fades out over kTipFadeSeconds.
  static constexpr float kTipShowSeconds = 1.5f;
  static constexpr float kTipFadeSeconds = 0.5f;
  // Interface roots taller than this get the tall-screen scaling of adaptation.
  static constexpr float kTallScreenHeight = 2800.f;
  static constexpr float kAdaptationRatio = 0.51428574f;
  // The bar's head travels this far (canvas units) from empty to full.
  static constexpr float kHeadTravel = 1108.f;
  // The loading routine: at least this long, at most kLoadingGiveUpSeconds.
  static constexpr float kLoadingMinSeconds = 2.f;
  static constexpr float kLoadingGiveUpSeconds = 5.f;

  static constexpr const char* kAgreeTip = "同意用户协议后方可登陆!";
  static constexpr const char* kInstallTip = "请先安装微信!";
  // The sign-in did not finish in time (the game server cannot be reached): said on the login
  // screen it falls back to.
  static constexpr const char* kNetworkTip = "网络异常,请稍后再试!";

  // Elements of the layout (null when the screen runs without one).
  engine::Object* loginObj = nullptr;
  engine::ui::Toggle* userProtocol = nullptr;
  engine::ui::Button* LoginBtn = nullptr;
  engine::Object* oneCheckObj = nullptr;
  engine::ui::Toggle* oneCkeckToggle = nullptr;
  engine::ui::Button* oneCheckLogInBtn = nullptr;
  engine::ui::Button* yinsiBtn = nullptr;
  engine::ui::Button* yinsiBtn2 = nullptr;
  engine::ui::Button* xieyiBtn = nullptr;
  engine::ui::Button* xieyiBtn2 = nullptr;
  engine::ui::Button* age_appropriateTips = nullptr;
  engine::Object* tips_Obj = nullptr;
  engine::ui::Text* tips_Text = nullptr;
  engine::Object* loadingObj = nullptr;
  engine::Object* progressObj = nullptr;
  engine::ui::Image* loadingProgress = nullptr;
  engine::Object* progHead = nullptr;
  engine::Object* adaptation = nullptr;

  bool inited = false;
  // The loading view is shown, with or without its progress object; its bar's progress.
  bool loadingShown = false;
  bool progressObjShown = true;
  float progress = 0;
  // The start-up frame's loading routine has been asked for.
  bool loadingStarted = false;
  // The tip on screen (empty when none) and its opacity.
  std::string tipText;
  bool tipShowing = false;

  void Awake() override;

  // Shows the screen with the login view (toggle on); "signin" joins the place list.
  void ShowLoginUI();
  // Shows the loading view in place of the login views; "signin" joins the place list.
  void ShowLoading(bool shouldHideLoadingObj);
  // Starts the start-up frame's loading routine.
  void StartLoading();
  // The bar at fill (0 to 1) with its head moved along.
  void SetProgress(float fill);
  // The loading routine gave up: the loading view goes, a login view comes back (the quick
  // one for a device that signed in before).
  void ShowLoginAgain(bool oneCheck);
  // Hides the loading view and the whole screen.
  void HideLoginUI();

  // The two login buttons (each reads its own toggle).
  void OnClickLogin();
  void OnClickOneCheckLogin();
  void OnClickPrivacy();
  void OnClickAgreement();
  // The age-rating notice of the real-name panel.
  void OnClickAgeAppropriateTips();

  // WeChat's answer, the activity's result JSON.
  void WXLoginCallBack(const std::string& json);

  // A short tip over the screen; nothing happens while another tip shows.
  void ShowTip(const std::string& text);
  float TipAlpha() const;
  // Scales a screen's adaptation part down on tall screens, as the login screen does (the start's
  // loading screen looks the same).
  static void Adapt(engine::App& app, engine::Object* adaptation);

 private:
  void Init();
  void Login(engine::ui::Toggle* toggle);
  void ApplyAdaptation();
  void AddSignInPlace();
  void SetTipAlpha(float a);
  engine::Routine TipRoutine();
  engine::Routine LoadingRoutine();

  engine::ui::CanvasGroup* tipGroup_ = nullptr;
  float tipAlpha_ = 0;
  engine::TweenPtr tipFade_;
  engine::RoutineId loadingRoutine_{};
  bool loadingRunning_ = false;
};
