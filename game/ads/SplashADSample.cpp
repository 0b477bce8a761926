/*
 * Runs the splash phase and hands over to the main scene. Start launches the scene load, then the
 * ad request with its time limit, while Subscribe attaches the ad callbacks. These paths meet in
 * two flags: isLoadAd holds off the time limit, and loadover lets Update finish. Update polls
 * until the game is ready too, then destroys the object.
 */
#include "game/ads/SplashADSample.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/Reachability.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/app/gameRoot.h"
#include "game/config/XMLRoot.h"
#include "game/util/CFunc.h"
#include "game/util/TimerSchedule.h"

SplashADSample* SplashADSample::inst = nullptr;

namespace {

using com::vemora::toolbox::TimerSchedule;
using ORBSDK::AdsManager;

void AskForSplash() {
  if (CVemora::instance) CVemora::instance->LoadSplash();
}

}  // namespace

void SplashADSample::Awake() {
  RegisterInstance(inst);
}

// Static and harmless to repeat, so callbacks can call it after the splash object is gone and
// Update can call it again.
void SplashADSample::EndSplash() {
  CFunc::PPSetString(kNotShowSplashAdKey, "1");
  if (gameRoot::inst) gameRoot::inst->splashIsClose = true;
}

void SplashADSample::Start() {
  if (nextSceneName.empty()) {
    spdlog::error("请设置下一个要显示的场景名称");
    return;
  }
  engine::App& app = GetApp();
  CFunc::PPSetString(kNotShowSplashAdKey, "0");
  // The load starts before any ad work, so the scene loads during the wait for the ad.
  async = engine::SceneManager::LoadSceneAsync(app, nextSceneName);
  AdsManager* ads = AdsManager::instance;
  if (ads) ads->Init();

  if (openSplashAd) {
    TimerSchedule::Schedule(this, kSplashWaitSeconds, [this] {
      TimerSchedule::Cancel();
      // A loaded ad keeps the phase open past the limit; its impression then sets loadover.
      if (!isLoadAd) {
        loadover = true;
        EndSplash();
      }
    });
    if (engine::Reachability::Of(app) == engine::Reachability::State::NotReachable) {
      // Nothing to wait for: the phase ends now, the 5-second step sets loadover.
      EndSplash();
      return;
    }
    CVemora::LogAttribution("launchshouldshow_adjust");
    if (ads && ads->isInitAdsSucceed) {
      AskForSplash();
    } else if (ads) {
      // The SDK is not ready yet, so the request waits in the slot raised when its start succeeds.
      ads->onInitAdsSucceed.push_back(AskForSplash);
    }
  } else {
    loadover = true;
    EndSplash();
  }
  Subscribe();
}

void SplashADSample::Subscribe() {
  AdsManager* ads = AdsManager::instance;
  if (!ads) return;
  // The ad bridge outlives the splash: a splash ad that loads after the hand-off is still shown,
  // and the handlers reach the splash only while it is there.
  ads->onSplashRequest.push_back([] {});
  // The handlers capture nothing and go through inst, because a captured this would dangle once
  // Update has destroyed the splash.
  ads->onSplashLoaded.push_back([] {
    if (AdsManager::instance) AdsManager::instance->ShowSplash();
    if (inst) inst->isLoadAd = true;
  });
  // A failed load ends the phase at once instead of using up the time limit.
  ads->onSplashLoadedFailed.push_back([] {
    EndSplash();
    if (inst) inst->loadover = true;
  });
  ads->onSplashImpression.push_back([] {
    if (inst) inst->loadover = true;
  });
}

void SplashADSample::Update() {
  if (!loadover || !gameRoot::inst || !XMLRoot::inst) return;
  // A configuration load error also lets the splash go, since the player object may then never
  // appear.
  if (!gameRoot::inst->HeroPlayer && !XMLRoot::inst->loaderror) return;
  async.reset();
  // Needed for the impression path, which sets loadover without ending the phase.
  EndSplash();
  GetApp().Destroy(&GetObject());
}
