// The music manager: the looping background track and the short effects, with the music and
// effect switches of both player records. Reached as the application root's musicManager.
#pragma once

#include <cstdint>

#include "engine/Audio.h"
#include "engine/Component.h"

class MusicManager : public engine::Component {
 public:
  // Created on first use; the music source loops bg.
  engine::AudioSource* bgSource = nullptr;
  engine::AudioSource* effectSource = nullptr;
  // Scene clips; the ones the game plays are made at start-up when the scene gives none.
  engine::AudioClipPtr bg, uiClick, itemClick, packetFly, turntableBg, turntableResult;
  // Not played.
  engine::AudioClipPtr gameStart, gameCompelted, moveEnd, itemDestory;

  bool shouldPlayBg = true;
  bool shouldPlayEffect = true;
  bool bgIsplaying = false;
  bool inited = false;

  // The stored setting that also ends the wait for the splash ad.
  static constexpr const char* kNotShowSplashAdKey = "IsNotShowSplashAd";

  void Awake() override;

  // Switches from the legacy user record (start-up, before the account data is in).
  void InitMusciLocal();
  // Switches from the player record (the account data is in).
  void InitMusic();
  // The settings panel's toggles: flip, apply, store in both records, save, report.
  void SetBGMSwitch();
  void SetEffectSwitch();

  // Any button of the interface.
  void OnPlayUIClick();
  // The interface click of the running game's music manager (nothing without one).
  static void PlayUIClick();
  // The ball has stopped.
  void OnPlayItemClick();
  // The coupons fly to the balance.
  void OnPlayPakectFly();

  // The generated clips, also for the desktop's own use.
  static engine::AudioClipPtr MakeUiClick();
  static engine::AudioClipPtr MakeItemClick();
  static engine::AudioClipPtr MakePacketFly();
  // A quiet, seamless loop of a few seconds.
  static engine::AudioClipPtr MakeBackgroundLoop();

 private:
  void Init();
  void Route();
  void ApplySwitches(int32_t musicState, int32_t soundState);
  void SetBGState();
  bool SplashIsOver() const;
  void StartMusic();
  engine::Routine WaitForSplashThenPlay();
  void PlayEffect(const engine::AudioClipPtr& clip);

  engine::RoutineId waitForSplash_;
  bool waiting_ = false;
};
