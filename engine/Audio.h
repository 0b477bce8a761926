// Sound: clips, sources that play them, and the output that makes them heard. The App's default
// output records what was played (tests, headless); the desktop puts a real one in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // mono
  float Length() const { return samples.empty() ? 0.f : float(samples.size()) / float(sampleRate); }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioOutput {
 public:
  struct Played {
    std::string clip;
    std::string source;
    float volume;
    bool loop;
  };
  virtual ~AudioOutput() = default;
  // Starts a clip; returns a voice id (0 when nothing could play).
  virtual int Play(const AudioClipPtr& clip, float volume, bool loop, const std::string& source);
  virtual void Stop(int voice);
  virtual void SetVolume(int voice, float volume);
  const std::vector<Played>& History() const { return history_; }

 protected:
  std::vector<Played> history_;
  int nextVoice_ = 1;
};

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;

  void Play();
  void Pause();
  void Stop();
  // Plays a clip once on top of whatever this source plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float scale = 1);
  bool IsPlaying() const { return voice_ != 0; }
  void SetVolume(float v);
  void OnDestroy() override { Stop(); }

 private:
  int voice_ = 0;
};

}  // namespace engine
