// The splash scene's one active object: starts the ad SDK, loads the main scene in the
// background and shows a splash ad while it loads. It ends the splash phase by a 5-second step,
// by the ad's own end, or at once without network, and removes itself (with the splash screen
// under it) as soon as the main scene reports that the game is ready.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/SceneManager.h"

class SplashADSample : public engine::Component {
 public:
  // The splash running now, or null once it has handed off.
  static SplashADSample* inst;

  // Seconds after which a splash ad that has not loaded is no longer waited for.
  static constexpr float kSplashWaitSeconds = 5;
  // The stored setting that tells whether the splash phase is over ("1") or not ("0").
  static constexpr const char* kNotShowSplashAdKey = "IsNotShowSplashAd";

  // Scene values: the main scene's name, and whether a splash ad is tried at all.
  std::string nextSceneName;
  bool openSplashAd = true;
  // The splash phase is over; a splash ad was loaded and shown.
  bool loadover = false;
  bool isLoadAd = false;
  // The background load of the main scene.
  std::shared_ptr<engine::SceneManager::AsyncOperation> async;

  void Awake() override;
  // The start step: stored flag, the main scene's load, the ad SDK, the splash ad or its end.
  void Start() override;
  // The hand-off step: once the phase is over and the game is ready, the splash goes.
  void Update() override;

  // Ends the splash phase: "IsNotShowSplashAd" = "1" and the start-up frame's splashIsClose.
  static void EndSplash();

 private:
  void Subscribe();
};
