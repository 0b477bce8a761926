/*
 * Moves the login screen between its two login views and the loading view. A login tap passes the
 * agreement and WeChat checks before the activity is called, and the answer comes back separately
 * through WXLoginCallBack, which hands its data to NetworkManager. The loading routine polls
 * NetworkManager's reply count frame by frame, then either starts the game and hides the screen or
 * returns to a login view with a tip. The methods that bring up a view run Init first, so the
 * buttons work whichever view comes first.
 */
#include "game/account/LoginUI.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/LinkOpener.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiContext.h"
#include "game/account/AuditVerification.h"
#include "game/account/wxActivityResult.h"
#include "game/ads/AndroidManager.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/player/UserData.h"
#include "game/server/NetworkManager.h"
#include "game/server/RecordReader.h"

LoginUI* LoginUI::inst = nullptr;

namespace {

// Whether WeChat is on the device, as the ad controller's activity call answers (the
// activity itself in a run without the ad controller).
bool WechatInstalled() {
  if (CVemora::instance) return CVemora::instance->isWxInstall() == 1;
  bridge::java::JavaObjectPtr activity = ORBSDK::AndroidManager::currentlyActivity();
  return activity && activity->Call("checkWXInstall").AsLong() == 1;
}

void SetShown(engine::Object* obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

engine::ui::RectTransform* RectOf(engine::Object* obj) {
  return obj ? obj->GetComponent<engine::ui::RectTransform>() : nullptr;
}

}  // namespace

// Only looks the elements up; Init attaches the listeners later and skips those that are null, so
// the lookups must come before the first show.
void LoginUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  loginObj = FindObject("loginObj");
  userProtocol = Find<engine::ui::Toggle>("userProtocol");
  LoginBtn = Find<engine::ui::Button>("LoginBtn");
  oneCheckObj = FindObject("oneCheckObj");
  oneCkeckToggle = Find<engine::ui::Toggle>("oneCkeckToggle");
  oneCheckLogInBtn = Find<engine::ui::Button>("oneCheckLogInBtn");
  yinsiBtn = Find<engine::ui::Button>("yinsiBtn");
  yinsiBtn2 = Find<engine::ui::Button>("yinsiBtn2");
  xieyiBtn = Find<engine::ui::Button>("xieyiBtn");
  xieyiBtn2 = Find<engine::ui::Button>("xieyiBtn2");
  age_appropriateTips = Find<engine::ui::Button>("age_appropriateTips");
  tips_Obj = FindObject("tips_Obj");
  tips_Text = Find<engine::ui::Text>("tips_Text");
  loadingObj = FindObject("loadingObj");
  progressObj = FindObject("progressObj");
  loadingProgress = Find<engine::ui::Image>("loadingProgress");
  progHead = FindObject("progHead");
  adaptation = FindObject("adaptation");
  if (tips_Obj) tipGroup_ = tips_Obj->GetComponent<engine::ui::CanvasGroup>();
}

void LoginUI::Init() {
  // A second pass would add the listeners again, and one tap would then run its handler twice.
  if (inited) return;
  inited = true;
  if (LoginBtn) LoginBtn->onClick.AddListener([this] { OnClickLogin(); });
  if (oneCheckLogInBtn) oneCheckLogInBtn->onClick.AddListener([this] { OnClickOneCheckLogin(); });
  for (engine::ui::Button* b : {yinsiBtn, yinsiBtn2})
    if (b) b->onClick.AddListener([this] { OnClickPrivacy(); });
  for (engine::ui::Button* b : {xieyiBtn, xieyiBtn2})
    if (b) b->onClick.AddListener([this] { OnClickAgreement(); });
  if (age_appropriateTips)
    age_appropriateTips->onClick.AddListener([this] { OnClickAgeAppropriateTips(); });
  ApplyAdaptation();
}

void LoginUI::ApplyAdaptation() {
  Adapt(GetApp(), adaptation);
}

void LoginUI::Adapt(engine::App& app, engine::Object* adaptation) {
  engine::ui::Canvas* canvas = engine::ui::Ui(app).canvas;
  if (!adaptation || !canvas) return;
  const float rootHeight = canvas->Size().y;
  const float ratio =
      static_cast<float>(app.ScreenWidth()) / static_cast<float>(app.ScreenHeight());
  // The ratio is width over height, and testing it keeps a zero width out of the division. A 1080
  // by 2400 screen has ratio 0.45 and gets a factor of about 1.14, provided the canvas is taller
  // than 2800 units.
  if (rootHeight > kTallScreenHeight && ratio > 0) {
    const float s = kAdaptationRatio / ratio;
    adaptation->localScale = {s, s, 1};
  }
}

void LoginUI::AddSignInPlace() {
  if (UIMain* ui = UIMain::inst) {
    // Both ShowLoginUI and ShowLoading come through here, so the search keeps a second "signin"
    // from being added while one is still listed.
    if (std::find(ui->endPos.begin(), ui->endPos.end(), "signin") == ui->endPos.end())
      ui->endPos.push_back("signin");
  }
}

void LoginUI::ShowLoginUI() {
  Init();
  GetObject().SetActive(true);
  SetShown(loginObj, true);
  SetShown(oneCheckObj, false);
  SetShown(loadingObj, false);
  loadingShown = false;
  if (userProtocol) userProtocol->SetIsOn(true, false);
  AddSignInPlace();
}

void LoginUI::ShowLoading(bool shouldHideLoadingObj) {
  Init();
  GetObject().SetActive(true);
  SetShown(loginObj, false);
  SetShown(oneCheckObj, false);
  SetShown(loadingObj, true);
  loadingShown = true;
  // Hiding the progress object holds only until LoadingRoutine starts, which shows it again
  // whatever was passed here.
  progressObjShown = !shouldHideLoadingObj;
  SetShown(progressObj, progressObjShown);
  SetProgress(0);
  AddSignInPlace();
}

void LoginUI::SetProgress(float fill) {
  // The clamp matters because LoadingRoutine can pass more than 1 once both the replies and the
  // timer run past their targets. With 3 of 4 replies after 1 second it passes min(0.75, 0.5) =
  // 0.5, which puts the head at 554.
  progress = std::clamp(fill, 0.f, 1.f);
  if (loadingProgress) loadingProgress->fillAmount = progress;
  if (engine::ui::RectTransform* head = RectOf(progHead))
    head->anchoredPosition.x = progress * kHeadTravel;
}

void LoginUI::StartLoading() {
  loadingStarted = true;
  // A restart stops the running routine first; two loops side by side could both load the level
  // and start the game.
  if (loadingRunning_) StopRoutine(loadingRoutine_);
  loadingRunning_ = true;
  loadingRoutine_ = StartRoutine(LoadingRoutine());
}

engine::Routine LoginUI::LoadingRoutine() {
  float timer = 0;
  progressObjShown = true;
  SetShown(progressObj, true);
  while (true) {
    NetworkManager* net = NetworkManager::inst;
    const int32_t loaded = net ? net->loadOkNum : 0;
    // The fallback of 4 keeps the later division away from zero. Without a NetworkManager the
    // loaded count stays 0, so the loop can end only by giving up.
    const int32_t maxNum = net && net->maxNum > 0 ? net->maxNum : 4;
    timer += GetApp().DeltaTime();
    // The bar follows the replies, and moves on through the minimum time rather than waiting
    // full (or empty) for it.
    SetProgress(std::min(static_cast<float>(loaded) / static_cast<float>(maxNum),
                         timer / kLoadingMinSeconds));
    // Tested ahead of the give-up, so replies that are complete in the very frame that passes 5
    // seconds still start the game.
    if (timer >= kLoadingMinSeconds && loaded >= maxNum) {
      gameRoot* root = gameRoot::inst;
      if (root && root->levelManager) root->levelManager->LoadCurLevel();
      if (root && root->musicManager) root->musicManager->InitMusic();
      UserData* legacy = UserData::inst;
      // Only a customer id of 0 or 1 is replaced by the invitation code: with code "1234" an id of
      // 1 becomes 1234, while an id of 57 stays.
      if (legacy && net && net->userInfo && !net->userInfo->invitationCode.empty() &&
          (legacy->cid.get() == 0 || legacy->cid.get() == 1)) {
        const std::string& code = net->userInfo->invitationCode;
        int64_t id = 0;
        auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), id);
        // The whole code must be a number that fits 64 bits. "12ab" parses as 12 but stops before
        // the end, so it is refused, and an overflowing number sets ec.
        if (ec == std::errc() && end == code.data() + code.size()) {
          legacy->cid = id;
          legacy->SetABTest();
        } else {
          spdlog::warn("invitation code is not a number; the device keeps its customer id");
        }
      }
      // Runs after the customer id is settled, so the game starts with the final one.
      if (root) root->InitGame();
      HideLoginUI();
      break;
    }
    if (timer >= kLoadingGiveUpSeconds) {
      // Any id other than 0 brings back the quick view, 1 included.
      ShowLoginAgain(UserData::inst && UserData::inst->cid.get() != 0);
      // Back on the login screen, the player is told why.
      ShowTip(kNetworkTip);
      break;
    }
    // Hands control back until the next frame; without it the loop would spin inside one frame and
    // the replies could not be seen arriving.
    co_await engine::NextFrame();
  }
  // Both exits of the loop reach this line, so a later StartLoading does not try to stop a routine
  // that has ended.
  loadingRunning_ = false;
}

void LoginUI::ShowLoginAgain(bool oneCheck) {
  Init();
  GetObject().SetActive(true);
  SetShown(loadingObj, false);
  loadingShown = false;
  SetShown(oneCheckObj, oneCheck);
  SetShown(loginObj, !oneCheck);
  // The toggle has to match the view being shown, since the button of that view reads no other.
  engine::ui::Toggle* toggle = oneCheck ? oneCkeckToggle : userProtocol;
  if (toggle) toggle->SetIsOn(true, false);
}

void LoginUI::HideLoginUI() {
  SetShown(loadingObj, false);
  loadingShown = false;
  GetObject().SetActive(false);
}

void LoginUI::OnClickLogin() {
  Login(userProtocol);
}

void LoginUI::OnClickOneCheckLogin() {
  Login(oneCkeckToggle);
}

void LoginUI::Login(engine::ui::Toggle* toggle) {
  // A missing toggle counts as not agreed. This check comes before the one for WeChat, so a player
  // who fails both sees the agreement tip.
  if (!toggle || !toggle->IsOn()) {
    ShowTip(kAgreeTip);
    return;
  }
  if (!WechatInstalled()) {
    ShowTip(kInstallTip);
    return;
  }
  if (bridge::java::JavaObjectPtr activity = ORBSDK::AndroidManager::currentlyActivity())
    activity->Call("WechatLogin");
  if (CAnalytics::inst) CAnalytics::inst->OnClickWechatLogin();
}

void LoginUI::OnClickPrivacy() {
  engine::LinkOpener::Open(GetApp().SettingString("privacyPolicyUrl"));
}

void LoginUI::OnClickAgreement() {
  engine::LinkOpener::Open(GetApp().SettingString("userAgreementUrl"));
}

void LoginUI::OnClickAgeAppropriateTips() {
  if (AuditVerification::inst) AuditVerification::inst->ShowAgeAppropriateTips();
}

// The text is wrapped as a JSON string value rather than parsed here; making a record of it is
// left to RecordReader.
void LoginUI::WXLoginCallBack(const std::string& json) {
  // An answer that cannot be read counts as a failed authorization.
  const wxActivityResult result =
      RecordReader::Read<wxActivityResult>(nlohmann::json(json)).value_or(wxActivityResult{});
  const std::string& msg = result.msg;
  // A "1" with empty data is no success: it falls through and is reported with the general failure
  // reason.
  if (msg == "1" && !result.data.empty()) {
    if (NetworkManager::inst) NetworkManager::inst->WxLogin(result.data);
    if (CAnalytics::inst) CAnalytics::inst->OnLoginSucceed();
    return;
  }
  if (UIMain::inst) UIMain::inst->ShowLoadUI(false);
  // Only "-1" and "-3" have reasons of their own. A cancelled login is still reported to
  // analytics, though it brings no tip.
  const char* reason = msg == "-1" ? "应用程序未安装" : msg == "-3" ? "授权操作取消" : "授权失败";
  if (CAnalytics::inst) CAnalytics::inst->OnLoginFail(reason);
  // The login screen stays usable; a failure the player did not choose is said on it.
  if (msg != "-3") ShowTip(reason);
}

// ---- the tip ----

float LoginUI::TipAlpha() const {
  // The canvas group's opacity wins when there is one; the stored copy lets the fade run without a
  // layout.
  return tipGroup_ ? tipGroup_->alpha : tipAlpha_;
}

void LoginUI::SetTipAlpha(float a) {
  tipAlpha_ = a;
  if (tipGroup_) tipGroup_->alpha = a;
}

void LoginUI::ShowTip(const std::string& text) {
  // A tip that arrives during another is dropped, not queued. With 1.5 seconds shown and 0.5
  // fading, that covers about 2 seconds.
  if (tipShowing) return;
  tipShowing = true;
  tipText = text;
  if (tips_Text) tips_Text->text = text;
  SetShown(tips_Obj, true);
  SetTipAlpha(1);
  StartRoutine(TipRoutine());
}

engine::Routine LoginUI::TipRoutine() {
  co_await engine::WaitSeconds(kTipShowSeconds);
  // The routine ends once the fade has been started. The completion callback does the cleanup, and
  // until it clears tipShowing no new tip can appear.
  tipFade_ = engine::tw::Float(
      &GetObject(), [this] { return TipAlpha(); }, [this](float a) { SetTipAlpha(a); }, 0,
      kTipFadeSeconds);
  tipFade_->SetEase(engine::Ease::Linear).OnComplete([this] {
    tipFade_.reset();
    SetShown(tips_Obj, false);
    tipShowing = false;
    tipText.clear();
  });
}
