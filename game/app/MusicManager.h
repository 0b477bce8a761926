// The music manager: the looping background track and the short effects, with their switches.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"

class MusicManager : public engine::Component {
 public:
  engine::AudioSource* bgSource = nullptr;
  engine::AudioSource* effectSource = nullptr;
  engine::AudioClipPtr bg, uiClick, itemClick, packetFly;

  bool shouldPlayBg = true;
  bool shouldPlayEffect = true;
  bool bgIsplaying = false;
  bool inited = false;

  void Awake() override;

  // The ball has stopped.
  void OnPlayItemClick();
  // Any button of the interface.
  void OnPlayUIClick();

 private:
  void Init();
  void PlayEffect(const engine::AudioClipPtr& clip);
};
