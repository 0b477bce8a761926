/*
 * Creates the service components in Start and then moves the start-up along as the configuration
 * loader calls back. BaseResLoaded builds the main interface and asks for the CDN version,
 * ConfigApplied makes the player object and brings the main interface up, and ShowNetworkError
 * opens the retry dialog. A root without drivesStartUp creates no services and builds no
 * interface. Update saves the legacy record on a timer through saveData, which loss of focus uses
 * as well and which does nothing until the player object exists.
 */
#include "game/app/gameRoot.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/UiContext.h"
#include "game/account/LoginUI.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/analytics/lumo/LumoAnalyticsAPI.h"
#include "game/app/EffectPools.h"
#include "game/app/LoadingUI.h"
#include "game/app/NetworkScreens.h"
#include "game/app/PanelTemplate.h"
#include "game/app/UIMain.h"
#include "game/app/UINetErr.h"
#include "game/config/WWWRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelManager.h"
#include "game/player/NetLiving.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "game/util/FunManager.h"

gameRoot* gameRoot::inst = nullptr;

namespace {

int DeviceMemoryMb() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf answers -1 when it cannot tell; the memory is then reported as 0 MB.
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying, because a 32-bit long would overflow: 1048576 pages of 4096 bytes
  // are 4294967296 bytes, which gives 4096 MB.
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

double RealSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// NetworkScreens and NetLiving, and unique_ptr needs the full types to delete them.
gameRoot::gameRoot() : replyScreens_(std::make_unique<NetworkScreens>()) {}
gameRoot::~gameRoot() = default;

void gameRoot::Awake() {
  // A second root stops here, so it does not take over the "weChatLogin" message from the
  // registered one.
  if (!RegisterInstance(inst, InstanceRule::KeepFirst)) return;
  // The frame rate of 60 is the desktop loop's (the engine has no setting for it).
  mem = DeviceMemoryMb();
  pauseBeginTime = RealSeconds();
  RegisterMessage("weChatLogin", [this](const std::string& text) { weChatLogin(text); });
}

void gameRoot::Start() {
  if (!drivesStartUp) return;
  engine::App& app = GetApp();
  mainCamera = app.MainCamera();
  soundContainer = app.CreateObject("_soundContainer");
  effectContainer = app.CreateObject("_effectContainer");
  if (ORBSDK::AdsManager::instance)
    ORBSDK::AdsManager::instance->onGetAdvertismentID.push_back(
        [this](const std::string& id) { GetGoogleId(id); });
  engine::Object& obj = GetObject();
  obj.AddComponent<WWWRoot>();
  obj.AddComponent<FunManager>();
  obj.AddComponent<EffectPools>();
  analytic = &obj.AddComponent<CAnalytics>();
  analytic->InitAnalytic();
  webRequest = &obj.AddComponent<CWebRequest>();
  webRequest->screens = replyScreens_.get();
  XMLRoot& loader = obj.AddComponent<XMLRoot>();
  // Set before InitXml, so that the loader has somewhere to report to from its first step.
  loader.screens = this;
  loader.InitXml();
  levelManager = &obj.AddComponent<LevelManager>();
  levelManager->InitLevel();
  networkManager = &obj.AddComponent<NetworkManager>();
  networkManager->screens = replyScreens_.get();
  networkManager->InitNetworkManager();
  userData = &obj.AddComponent<UserDataStorage>();
  userData->InitUserData();
}

void gameRoot::Update() {
  // The first save is due after 1 s of engine time, later ones after the configured interval. With
  // an interval of 30 they fall just past 1 s, then just past 31 s. The value is read again each
  // frame, so a configuration arriving later takes effect at once.
  AutoTime = firstUpdateTime ? static_cast<float>(configJson::gAutoSaveTime) : 1.f;
  const float now = GetApp().Time();
  if (now > saveTimeout + AutoTime) {
    firstUpdateTime = true;
    saveTimeout = now;
    saveData(false);
  }
}

void gameRoot::InitUIRes() {
  if (!drivesStartUp) return;
  std::shared_ptr<const WWWRequest> bundle =
      WWWRoot::inst ? WWWRoot::inst->Get("ui/uimain.ui") : nullptr;
  // Stays null when the bundle is absent or failed and when the layout cannot be built, so the one
  // check below covers each case.
  engine::Object* ui = nullptr;
  // The interface's pictures come from the two main atlases, asked for by name.
  if (XMLRoot::inst)
    for (const auto& [key, path] : XMLRoot::inst->loadDict)
      if (path.ends_with(".sa")) engine::ui::Atlases().Get(key);
  if (bundle && !bundle->Failed()) {
    std::string error;
    ui = engine::ui::BuildLayout(GetApp(), PanelTemplate::Document(GetApp(), &bundle->text()),
                                 nullptr, &error);
    if (!ui) spdlog::error("uimain layout: {}", error);
  }
  if (!ui) {
    spdlog::error("uimain init failed ! (uimain加载失败了!)");
    // Leaving here also skips LoadCdnVer, so the start-up goes no further without a main
    // interface.
    return;
  }
  ui->SetName("UIMain");
  UIMain& main = ui->AddComponent<UIMain>();
  main.AttachPanels();
  main.InitFirstUI();
  // Comes last, so that UIMain and its panels exist before the configuration this leads to is
  // applied.
  if (XMLRoot::inst) XMLRoot::inst->LoadCdnVer();
}

void gameRoot::BaseResLoaded() {
  if (LoadingUI::inst) LoadingUI::inst->SetText("");
  InitUIRes();
}

void gameRoot::ShowNetworkError() {
  if (UINetErr::inst) {
    UINetErr::inst->ShowNetworkError(1, 0);
  } else {
    spdlog::error("network error dialog missing");
  }
}

void gameRoot::ConfigApplied() {
  // The player object comes first, so that it is in place when xmlFinish shows the main interface.
  initPlayerData();
  xmlFinish();
}

void gameRoot::initPlayerData() {
  HeroPlayer = std::make_unique<NetLiving>();
  HeroPlayer->InitNet();
}

void gameRoot::xmlFinish() {
  if (CAnalytics::inst) CAnalytics::inst->AppStartEvent("load_cdn_pkg");
  // A root that does not drive the start-up still sends the event above, but starts neither Adjust
  // nor the main interface.
  if (!drivesStartUp) return;
  // Adjust starts once the configuration and the legacy record are in.
  if (CVemora::instance) CVemora::instance->initAdjust("xmlFinish");
  showMainUI();
}

void gameRoot::showMainUI() {
  if (UIMain::inst) UIMain::inst->InitUIMain();
  if (LoadingUI::inst) {
    LoadingUI::inst->SetText("");
    LoadingUI::inst->SetSlider(1);
  }
  if (analytic) {
    analytic->AppStartEvent("show_uimain");
    analytic->SendUserDay();
  }
}

void gameRoot::StartLoadingRourinue() {
  if (LoginUI::inst) LoginUI::inst->StartLoading();
}

void gameRoot::InitGame() {
  if (GameUI::Instance) GameUI::Instance->InitGameUI(true);
  if (UIMain::inst) {
    UIMain::inst->isGameStarted = true;
    UIMain::inst->preSaveTime = GetApp().Time();
  }
  // An activationNeedTimes of -1 switches this start of the ad SDKs off. Otherwise it happens once
  // enough videos were watched: with 3 needed, a total of 2 does nothing and 3 calls InitThird,
  // unless the SDKs are already inited.
  UserDataStorage* record = UserDataStorage::inst;
  CVemora* ads = CVemora::instance;
  if (record && ads && record->activationNeedTimes != -1 &&
      record->totalWatchVideo >= record->activationNeedTimes && !ads->inited)
    ads->InitThird();
}

void gameRoot::saveData(bool isQuit) {
  if (!HeroPlayer) return;
  // The forced write travels through needsave; the argument of saveuserData is false for timed and
  // quitting saves alike.
  if (isQuit && UserData::inst) UserData::inst->needsave = true;
  HeroPlayer->saveuserData(false);
  if (analytic) analytic->SendUserAtSave();
}

void gameRoot::OnApplicationFocus(bool hasFocus) {
  // Losing focus counts as quitting, since Android may end a background process without another
  // call to the app.
  if (!hasFocus) saveData(true);
  if (auto* lumo = LumoAnalytics::LumoAnalyticsAPI::TA_instance) lumo->OnApplicationFocus(hasFocus);
}

void gameRoot::GetGoogleId(const std::string& id) {
  googleId = id;
  if (HeroPlayer) HeroPlayer->SetAccountId(id);
}

void gameRoot::weChatLogin(const std::string& code) {
  if (LoginUI::inst) LoginUI::inst->WXLoginCallBack(code);
}
