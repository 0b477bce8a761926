// Sound: clips, mixers with decibel parameters and their output groups, sources that play clips
// into a group, and the output that makes them heard. The App's default output records what
// was played (tests, headless); the desktop puts a real one in its place.
#pragma once

#include <cstdint>
#include <map>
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

class AudioMixer;

// A group of a mixer: sources play into it; its level is its mixer's level and, when the mixer
// feeds another mixer's group, that group's level too.
class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::weak_ptr<AudioMixer> mixer)
      : name_(std::move(name)), mixer_(std::move(mixer)) {}
  const std::string& Name() const { return name_; }
  std::shared_ptr<AudioMixer> Mixer() const { return mixer_.lock(); }
  // Linear gain of everything played into this group (1 = unchanged, 0 = silent).
  float Gain() const;

 private:
  std::string name_;
  std::weak_ptr<AudioMixer> mixer_;
};
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

// A mixer: named volume parameters in decibels that attenuate all of its groups, and an
// optional output into a group of another mixer.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  // Levels at or below this are silence.
  static constexpr float kSilentDecibels = -80.f;

  static std::shared_ptr<AudioMixer> Create(std::string name);
  explicit AudioMixer(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // Makes a volume parameter settable by name, starting at `decibels`.
  void ExposeParameter(const std::string& parameter, float decibels = 0);
  // Sets an exposed parameter; false (and nothing changes) for an unknown name. Voices that
  // play through this mixer take the new level at once.
  bool SetFloat(const std::string& parameter, float decibels);
  bool GetFloat(const std::string& parameter, float& decibels) const;

  AudioMixerGroupPtr AddGroup(const std::string& name);
  AudioMixerGroupPtr FindGroup(const std::string& name) const;
  // Sends this mixer's sound on into another mixer's group (null: straight to the device).
  void SetOutput(AudioMixerGroupPtr group) { output_ = std::move(group); }
  const AudioMixerGroupPtr& Output() const { return output_; }

  // Linear gain of this mixer's own parameters and its output chain.
  float Gain() const;
  static float DecibelsToGain(float decibels);

 private:
  std::string name_;
  std::map<std::string, float> parameters_;
  std::vector<AudioMixerGroupPtr> groups_;
  AudioMixerGroupPtr output_;
};
using AudioMixerPtr = std::shared_ptr<AudioMixer>;

// Where voices go. This base keeps the books (what plays, at which gain, paused or not) and is
// itself the recording output; a real backend overrides the Do* hooks.
class AudioOutput {
 public:
  struct Played {
    std::string clip;
    std::string source;
    float volume;
    bool loop;
    // The level it started at: volume times its group's gain.
    float gain = 1;
    bool oneShot = false;
    std::string group;
  };
  struct Voice {
    AudioClipPtr clip;
    std::string source;
    AudioMixerGroupPtr group;
    float volume = 1;
    bool loop = false;
    bool paused = false;
    // volume times the group's gain, kept within 0..1.
    float Gain() const;
  };

  virtual ~AudioOutput() = default;
  // Starts a clip that can be stopped, paused and re-levelled; returns its voice id (0 when
  // nothing could play).
  int Play(const AudioClipPtr& clip, float volume, bool loop, const std::string& source,
           const AudioMixerGroupPtr& group = nullptr);
  // Plays a clip once, on top of anything else; it ends by itself.
  void PlayOneShot(const AudioClipPtr& clip, float volume, const std::string& source,
                   const AudioMixerGroupPtr& group = nullptr);
  void Stop(int voice);
  void Pause(int voice);
  void Resume(int voice);
  void SetVolume(int voice, float volume);
  // A mixer level changed: every voice takes its new gain.
  void RefreshGains();

  // The voice, or null once it was stopped.
  const Voice* FindVoice(int voice) const;
  const std::vector<Played>& History() const { return history_; }
  // Whether every sound started is kept in History (for tests); a game that runs for hours
  // keeps none.
  void SetRecording(bool on) {
    recording_ = on;
    if (!on) history_.clear();
  }

 protected:
  virtual bool DoStart(int /*voice*/, const Voice& /*v*/) { return true; }
  virtual void DoOneShot(const Voice& /*v*/) {}
  virtual void DoStop(int /*voice*/) {}
  virtual void DoPause(int /*voice*/, bool /*paused*/) {}
  virtual void DoGain(int /*voice*/, float /*gain*/) {}
  // After RefreshGains: one-shots still sounding take their new gain.
  virtual void DoGainsChanged() {}

  std::vector<Played> history_;
  bool recording_ = true;
  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
};

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;
  // The mixer group this source plays into (null: straight to the output).
  AudioMixerGroupPtr outputAudioMixerGroup;

  // Starts the clip; a paused source carries on where it was paused.
  void Play();
  void Pause();
  void Stop();
  // Plays a clip once on top of whatever this source plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float scale = 1);
  // Playing and not paused.
  bool IsPlaying() const;
  bool IsPaused() const;
  // The output's voice of this source (0 when it plays nothing).
  int VoiceId() const { return voice_; }
  void SetVolume(float v);
  void OnDestroy() override { Stop(); }

 private:
  int voice_ = 0;
};

}  // namespace engine
