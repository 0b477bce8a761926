#include "engine/Audio.h"

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

int AudioOutput::Play(const AudioClipPtr& clip, float volume, bool loop,
                      const std::string& source) {
  if (!clip) return 0;
  history_.push_back({clip->name, source, volume, loop});
  return nextVoice_++;
}

void AudioOutput::Stop(int) {}
void AudioOutput::SetVolume(int, float) {}

void AudioSource::Play() {
  Stop();
  voice_ = GetApp().Audio().Play(clip, volume, loop, GetObject().Name());
}

void AudioSource::Pause() {
  Stop();
}

void AudioSource::Stop() {
  if (voice_) GetApp().Audio().Stop(voice_);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float scale) {
  GetApp().Audio().Play(oneShot, volume * scale, false, GetObject().Name());
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (voice_) GetApp().Audio().SetVolume(voice_, v);
}

}  // namespace engine
