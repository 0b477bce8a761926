#include "game/app/gameRoot.h"

#include "engine/App.h"
#include "game/account/LoginUI.h"
#include "game/analytics/CAnalytics.h"
#include "game/config/configJson.h"
#include "game/player/NetLiving.h"
#include "game/player/UserData.h"

gameRoot* gameRoot::inst = nullptr;

gameRoot::gameRoot() = default;
gameRoot::~gameRoot() = default;

void gameRoot::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
  RegisterMessage("weChatLogin", [this](const std::string& text) { weChatLogin(text); });
}

void gameRoot::Update() {
  AutoTime = firstUpdateTime ? static_cast<float>(configJson::gAutoSaveTime) : 1.f;
  const float now = GetApp().Time();
  if (now > saveTimeout + AutoTime) {
    firstUpdateTime = true;
    saveTimeout = now;
    saveData(false);
  }
}

void gameRoot::initPlayerData() {
  HeroPlayer = std::make_unique<NetLiving>();
  HeroPlayer->InitNet();
}

void gameRoot::xmlFinish() {
  if (CAnalytics::inst) CAnalytics::inst->AppStartEvent("load_cdn_pkg");
  // showMainUI (the main interface, the loading screen closed) follows here with the start-up
  // sequence's main interface.
}

void gameRoot::saveData(bool isQuit) {
  if (!HeroPlayer) return;
  if (isQuit && UserData::inst) UserData::inst->needsave = true;
  HeroPlayer->saveuserData(false);
}

void gameRoot::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) saveData(true);
}

void gameRoot::GetGoogleId(const std::string& id) {
  googleId = id;
  if (HeroPlayer) HeroPlayer->SetAccountId(id);
}

void gameRoot::weChatLogin(const std::string& code) {
  if (LoginUI::inst) LoginUI::inst->WXLoginCallBack(code);
}
