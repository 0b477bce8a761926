#include "game/app/CSoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"

CSoundManager* CSoundManager::Instance = nullptr;

void CSoundManager::Awake() {
  // Kept from creation on, so the start-up can open the volumes before the first frame.
  RegisterInstance(Instance, InstanceRule::KeepFirst);
  BuildMixers();
}

void CSoundManager::Start() {
  if (!Instance) Instance = this;
  Apply(mainMixer, kMainVol, mainVol);
  Apply(musicMixer, kMusicMasterVol, musicVol);
  Apply(soundMixer, kSoundMasterVol, soundVol);
}

// The game's mixers: music and scene sounds each have a mixer of their own that feeds the main
// one. The music manager's blips (buttons, the ball, the coupons) go straight into the main
// mixer, so the effects switch alone decides whether they are heard; the effects mixer carries
// the scene's own sounds.
void CSoundManager::BuildMixers() {
  if (!mainMixer) {
    mainMixer = engine::AudioMixer::Create("mainMixer");
    mainMixer->ExposeParameter(kMainVol);
  }
  engine::AudioMixerGroupPtr master = mainMixer->AddGroup("Master");
  if (!musicMixer) {
    musicMixer = engine::AudioMixer::Create("musicMixer");
    musicMixer->ExposeParameter(kMusicMasterVol);
    musicMixer->SetOutput(master);
  }
  if (!soundMixer) {
    soundMixer = engine::AudioMixer::Create("soundMixer");
    soundMixer->ExposeParameter(kSoundMasterVol);
    soundMixer->SetOutput(master);
  }
  if (!backgroundMusic) backgroundMusic = musicMixer->AddGroup("backgroundMusic");
  if (!backgroundSoundEffects)
    backgroundSoundEffects = mainMixer->AddGroup("backgroundSoundEffects");
  if (!soundeffect) soundeffect = soundMixer->AddGroup("soundeffect");
}

float CSoundManager::VolumeToDecibels(float v) {
  if (!std::isfinite(v)) v = 0;
  return -80.f + 80.f * std::clamp(v, 0.f, 1.f);
}

void CSoundManager::Apply(const engine::AudioMixerPtr& mixer, const char* parameter, float v) {
  if (mixer) mixer->SetFloat(parameter, VolumeToDecibels(v));
}

void CSoundManager::SetMainVol(float v) {
  mainVol = v;
  Apply(mainMixer, kMainVol, v);
}

void CSoundManager::SetMusicVol(float v) {
  musicVol = v;
  Apply(musicMixer, kMusicMasterVol, v);
}

void CSoundManager::SetSoundVol(float v) {
  soundVol = v;
  Apply(soundMixer, kSoundMasterVol, v);
}

void CSoundManager::openVol() {
  SetMainVol(1);
}
void CSoundManager::closeVol() {
  SetMainVol(0);
}
void CSoundManager::openMusicVol() {
  SetMusicVol(1);
}
void CSoundManager::closeMusicVol() {
  SetMusicVol(0);
}
void CSoundManager::openSoundVol() {
  SetSoundVol(1);
}
void CSoundManager::closeSoundVol() {
  SetSoundVol(0);
}

void CSoundManager::SetSceneMusicMixer(engine::AudioSource& source) const {
  source.outputAudioMixerGroup = backgroundMusic;
}

void CSoundManager::SetSceneSoundMixer(engine::AudioSource& source) const {
  source.outputAudioMixerGroup = soundeffect;
}
