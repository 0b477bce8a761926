/*
 * Sets up the player object and its sound from the user record, then reports a new player or a
 * changed app version, and writes the record on request. InitNet expects the record to be loaded
 * already; without one it stops after the sound set-up.
 */
#include "game/player/NetLiving.h"

#include "engine/App.h"
#include "game/ads/CommonUtils.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/CSoundManager.h"
#include "game/app/MusicManager.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"

void NetLiving::InitNet() {
  if (auto* app = engine::App::Current()) {
    player = app->CreateObject("player");
    player->CreateChild("npcPos");
  }
  UserData* user = UserData::inst;
  if (player) {
    CSoundManager& sound = player->AddComponent<CSoundManager>();
    sound.openVol();
    if (user && user->setupMusic == 1) sound.openMusicVol();
    if (user && user->setupSound == 1)
      sound.openSoundVol();
    else
      sound.closeSoundVol();
  }
  if (gameRoot::inst && gameRoot::inst->musicManager)
    gameRoot::inst->musicManager->InitMusciLocal();
  if (!user) return;
  const int32_t code = ORBSDK::CommonUtils::GetVerCode();
  // A new record already holds the current version code from newUserData, so a first start is
  // reported as a new player and not as a version change.
  if (user->isnew) {
    user->isnew = false;
    if (CAnalytics::inst) CAnalytics::inst->isNewPlayer();
  } else if (user->app_release_no != code) {
    user->app_release_no = code;
    if (CAnalytics::inst) CAnalytics::inst->WriteSingleAttrib("app_release_no", code);
  }
  if (gameRoot::inst && !gameRoot::inst->googleId.empty()) SetAccountId(gameRoot::inst->googleId);
}

void NetLiving::saveuserData(bool) {
  UserData* user = UserData::inst;
  // The mark is cleared on each write, so repeated calls cost nothing until something marks the
  // record again.
  if (!user || !user->needsave) return;
  user->needsave = false;
  tbl_db::save(user->ToString(), UserData::kType);
}

void NetLiving::SetAccountId(const std::string& id) {
  UserData* user = UserData::inst;
  if (!user || id.empty()) return;
  user->adsid = id;
  if (CAnalytics::inst) CAnalytics::inst->WriteSingleAttrib("adsid", id);
}
