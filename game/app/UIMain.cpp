/*
 * Sets up the main interface and keeps the state its panels share. AttachPanels fills the panel
 * pointers, and InitUIMain fits the canvas, starts the wait for the splash to close and sends the
 * start reports. From then on Update adds up play time, while panels enter and leave curPanel,
 * whose content decides the board's swipe flag. Pointers to panels that the interface lacks stay
 * null, so they are tested before use.
 */
#include "game/app/UIMain.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBehaviour.h"
#include "game/account/AuditVerification.h"
#include "game/account/LoginUI.h"
#include "game/account/SelfSettingUI.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/LoadingUI.h"
#include "game/app/TipsUI.h"
#include "game/app/UINetErr.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/config/UIUpdate.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelSelectUI.h"
#include "game/maze/MazeGameManager.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"
#include "game/tasks/TaskUI.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "game/util/TimerManager.h"

UIMain* UIMain::inst = nullptr;

namespace {

// The component of a panel, added to the panel object of that name when the interface has it.
template <class T>
T* Attach(engine::Object& ui, const std::string& panelName) {
  engine::Object* panel = engine::ui::FindElement(ui, panelName);
  if (!panel) return nullptr;
  // Reusing a component that is already there lets AttachPanels run again without doubling any
  // panel.
  if (T* existing = panel->GetComponent<T>()) return existing;
  return &panel->AddComponent<T>();
}

}  // namespace

void UIMain::Awake() {
  // An object whose registration is refused stops here, so its scaler and rectangle stay null.
  if (!RegisterInstance(inst, InstanceRule::KeepFirst)) return;
  // The casts keep the division in floating point: 1080 by 1920 gives 0.5625, where integer
  // division would give 0.
  curSize = w_h_rate =
      static_cast<float>(GetApp().ScreenWidth()) / static_cast<float>(GetApp().ScreenHeight());
  cScaler = GetObject().GetComponent<engine::ui::Canvas>();
  mainRect = GetObject().GetComponent<engine::ui::RectTransform>();
}

void UIMain::Start() {
  // Has an effect only if AttachPanels has already found the overlay, because ShowLoadUI ignores a
  // null loadUI.
  ShowLoadUI(false);
  if (CVemora::instance) CVemora::instance->oguryStartTime = GetApp().Time();
}

// The strings are object names in the interface resource and do not all match the fields:
// envelopeUI comes from packetUI, myPurseUI from purseUI and uiUpdate from updateUI. Renaming an
// object there leaves its field null without an error.
void UIMain::AttachPanels() {
  engine::Object& ui = GetObject();
  loadUI = engine::ui::FindElement(ui, "loadUI");
  uiLoading = Attach<LoadingUI>(ui, "uiLoading");
  tipsUI = Attach<TipsUI>(ui, "tipsUI");
  uiNetErr = Attach<UINetErr>(ui, "uiNetErr");
  uiTextHint = Attach<UITextHint>(ui, "uiTextHint");
  loginUI = Attach<LoginUI>(ui, "loginUI");
  settingUI = Attach<SelfSettingUI>(ui, "settingUI");
  gameUI = Attach<GameUI>(ui, "gameUI");
  levelSelectUI = Attach<LevelSelectUI>(ui, "levelSelectUI");
  envelopeUI = Attach<RedEnvelopeUI>(ui, "packetUI");
  myPurseUI = Attach<MyPurseUI>(ui, "purseUI");
  withdrawalsUI = Attach<WithdrawalsUI>(ui, "withdrawsUI");
  piggyBankUI = Attach<PiggyBankUI>(ui, "piggyUI");
  verificationUI = Attach<VerificationUI>(ui, "verificationUI");
  taskUI = Attach<TaskUI>(ui, "taskUI");
  dailyUI = Attach<DailyUI>(ui, "dailyUI");
  uiUpdate = Attach<UIUpdate>(ui, "updateUI");
  auditVerification = Attach<AuditVerification>(ui, "AuditVerificationUI");
  MaskBack = engine::ui::FindElement(ui, "MaskBack");
  bindWechat = engine::ui::FindElement(ui, "bindWechat");
}

void UIMain::InitFirstUI() {
  if (uiLoading) uiLoading->InitLoadingUI();
}

// To be called once: only init guards itself against a repeat, while a second call would start
// another SceneStart and send the reports of a start again.
void UIMain::InitUIMain() {
  init();
  StartRoutine(SceneStart());
  LogUserFirstStartApp();
}

void UIMain::init() {
  if (inited) return;
  inited = true;
  engine::App& app = GetApp();
  const float r = static_cast<float>(app.ScreenWidth()) / static_cast<float>(app.ScreenHeight());
  w_h_rate = r;
  // A 1536 by 2048 screen gives 0.75 and gets the wider 1600 by 2844 reference; 1080 by 2400 gives
  // 0.45 and keeps 1440 by 2560.
  isPad = r > kPadRatio;
  if (cScaler)
    cScaler->referenceResolution = isPad ? engine::Vec2{1600, 2844} : engine::Vec2{1440, 2560};

  if (CVemora::instance && UserData::inst) {
    const int32_t dy = CVemora::instance->isDyInstall();
    // The attribute is written only when the value differs from the stored one, so an unchanged
    // value is not reported at each start.
    if (dy != UserData::inst->isDyInstall) {
      if (CAnalytics::inst) CAnalytics::inst->WriteSingleAttrib("douyin_install", dy);
      UserData::inst->isDyInstall = dy;
    }
  }
  curSize = r;
  using com::vemora::toolbox::TimerManager;
  // Stored as a function, so the server date is read anew each time it is called, not fixed at
  // this moment.
  if (TimerManager::instance)
    TimerManager::instance->defaultTimeHander = [] { return Fun::GetServerDate(); };
}

engine::Routine UIMain::SceneStart() {
  // gameRoot may not exist yet, so the condition tests it on each check instead of reading it once
  // up front.
  co_await engine::WaitUntil([] { return gameRoot::inst && gameRoot::inst->splashIsClose; });
  if (!loginUI) co_return;
  // A nonzero cid counts as a known user and goes straight to loading; without one the login panel
  // opens.
  if (UserData::inst && UserData::inst->cid != 0) {
    loginUI->ShowLoading(false);
    loginUI->StartLoading();
  } else {
    loginUI->ShowLoginUI();
  }
}

void UIMain::LogUserFirstStartApp() {
  CAnalytics* analytics = CAnalytics::inst;
  // The ad logic is there (it started with the scene; the analytics library is reached through
  // it): its attribution SDKs start later, at activation, which the first start must not wait for.
  if (!OnlyOnce::get(OnlyOnceKey::firstStartApp) && CVemora::instance) {
    if (analytics) {
      analytics->OnFirstOpen();
      analytics->OnFirstAppOpen();
      analytics->OnNetwork();
      analytics->OnInstallVersion();
    }
    // Set only inside this branch: when CVemora is not there yet, the flag stays clear and a later
    // call still counts as the first start.
    OnlyOnce::set(OnlyOnceKey::firstStartApp);
    StartRoutine(WaitForFirstLogin());
  }
  if (analytics) {
    analytics->CurrentVersion();
    analytics->OnGameStart();
    analytics->LastLogin();
  }
}

// Waits for as long as it takes until cid is neither 0 nor 1, then stores the server date as the
// first login time and saves. LogUserFirstStartApp starts it only on the first start.
engine::Routine UIMain::WaitForFirstLogin() {
  co_await engine::WaitUntil(
      [] { return UserData::inst && UserData::inst->cid != 0 && UserData::inst->cid != 1; });
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->userFirstLoginTime = CFunc::DateTime2Str(Fun::GetServerDate());
    record->SaveUserContentsToNetwork();
  }
}

void UIMain::Update() {
  // Counting ends for good once logTimeX is set, and until the game screen is up nothing is added.
  if (!isGameStarted || OnlyOnce::get(OnlyOnceKey::logTimeX)) return;
  const float now = GetApp().Time();
  if (now - preSaveTime < kPlayTimeStep) return;
  // The real elapsed time is added, not the nominal step: with preSaveTime at 100, a frame at
  // 104.9 does nothing and one at 105.02 adds 5.02, so the overshoot is not lost.
  const float elapsed = now - preSaveTime;
  preSaveTime = now;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->userGrendTotalLoginTime += elapsed;
    record->SaveUserContentsToNetwork();
  }
  if (CAnalytics::inst)
    CAnalytics::inst->OnLogAdjustUserPlayTime(
        UserDataStorage::inst ? UserDataStorage::inst->userGrendTotalLoginTime : 0.f);
}

void UIMain::OnApplicationPause(bool pause) {
  // Reports the most recent place, and only on the way to the background; back() needs the test
  // for an empty list.
  if (pause && !endPos.empty() && CAnalytics::inst) CAnalytics::inst->OnAppEnd(endPos.back());
}

void UIMain::AddCurrentPanel(const std::string& panelName) {
  // Keeping names unique means that one RemovePanel is enough, however often a panel was
  // registered.
  if (std::find(curPanel.begin(), curPanel.end(), panelName) == curPanel.end())
    curPanel.push_back(panelName);
  UpdateGamePause();
}

void UIMain::RemovePanel(const std::string& panelName) {
  auto it = std::find(curPanel.begin(), curPanel.end(), panelName);
  // An unknown name is ignored, since erasing end() is undefined; the flag is recomputed either
  // way.
  if (it != curPanel.end()) curPanel.erase(it);
  UpdateGamePause();
}

void UIMain::RemovePlace(const std::string& place) {
  if (!inst) return;
  auto& places = inst->endPos;
  // Unlike curPanel, this list may hold a place twice, and the oldest match goes: removing A from
  // A, B, A leaves B, A.
  if (auto it = std::find(places.begin(), places.end(), place); it != places.end())
    places.erase(it);
}

void UIMain::PopPlace() {
  if (inst && !inst->endPos.empty()) inst->endPos.pop_back();
}

void UIMain::ShowLoadUI(bool state) {
  if (loadUI) loadUI->SetActive(state);
}

// The flag becomes true for a list of just gameUI, and false for an empty list or for gameUI with
// tipsUI open over it. Every change of curPanel has to be followed by this call.
void UIMain::UpdateGamePause() {
  // The board takes swipes exactly while the game screen is the only open panel.
  if (MazeGameManager::inst)
    MazeGameManager::inst->isGamePause = curPanel.size() == 1 && curPanel.front() == "gameUI";
}
