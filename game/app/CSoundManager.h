// The volume manager: the main, music and effects mixers with their output groups. Volumes are
// fractions 0..1, applied to the mixers in decibels (-80 + 80 x v). Reached through Instance.
#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"

class CSoundManager : public engine::Component {
 public:
  static CSoundManager* Instance;

  // Mixer parameters.
  static constexpr const char* kMainVol = "mainVol";
  static constexpr const char* kMusicMasterVol = "musicMasterVol";
  static constexpr const char* kSoundMasterVol = "soundMasterVol";

  // Scene content; Awake builds the game's own set for whichever is missing.
  engine::AudioMixerPtr mainMixer, musicMixer, soundMixer;
  engine::AudioMixerGroupPtr backgroundMusic, backgroundSoundEffects, soundeffect;

  float mainVol = 1;  // the scene's value
  float musicVol = 1;
  float soundVol = 1;

  void Awake() override;
  // First frame: the three volumes go to their mixers.
  void Start() override;

  void openVol();
  void closeVol();
  void openMusicVol();
  void closeMusicVol();
  void openSoundVol();
  void closeSoundVol();
  // Sets one volume (0..1) and applies it.
  void SetMainVol(float v);
  void SetMusicVol(float v);
  void SetSoundVol(float v);

  // Routes a scene's source into the music group or the sound-effect group.
  void SetSceneMusicMixer(engine::AudioSource& source) const;
  void SetSceneSoundMixer(engine::AudioSource& source) const;

  // -80 + 80 x v, v taken within 0..1.
  static float VolumeToDecibels(float v);

 private:
  void BuildMixers();
  static void Apply(const engine::AudioMixerPtr& mixer, const char* parameter, float v);
};
