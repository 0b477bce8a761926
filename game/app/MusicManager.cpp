#include "game/app/MusicManager.h"

#include <cmath>
#include <numbers>

#include "engine/Object.h"

namespace {
// A short soft tone with a quick decay: the built-in effects until recorded ones are packaged.
engine::AudioClipPtr Tone(const char* name, float hz, float seconds) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  const int n = static_cast<int>(seconds * static_cast<float>(clip->sampleRate));
  clip->samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(clip->sampleRate);
    float env = std::exp(-t * 28.f);
    clip->samples[static_cast<size_t>(i)] =
        static_cast<int16_t>(9000.f * env * std::sin(2 * std::numbers::pi_v<float> * hz * t));
  }
  return clip;
}
}  // namespace

void MusicManager::Awake() {
  if (!itemClick) itemClick = Tone("itemClick", 660, 0.12f);
  if (!uiClick) uiClick = Tone("uiClick", 880, 0.08f);
}

void MusicManager::Init() {
  if (inited) return;
  inited = true;
  bgSource = &GetObject().CreateChild("bgSource")->AddComponent<engine::AudioSource>();
  bgSource->clip = bg;
  bgSource->loop = true;
  effectSource = &GetObject().CreateChild("effectSource")->AddComponent<engine::AudioSource>();
}

void MusicManager::PlayEffect(const engine::AudioClipPtr& clip) {
  if (!shouldPlayEffect) return;
  Init();
  effectSource->PlayOneShot(clip);
}

void MusicManager::OnPlayItemClick() {
  PlayEffect(itemClick);
}

void MusicManager::OnPlayUIClick() {
  PlayEffect(uiClick);
}
