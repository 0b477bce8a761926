// The sound output on SDL_mixer: every voice on a mixer channel of its own, loops played
// seamlessly by the mixer, channel levels following the voices' gains.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine::sdl {

class SdlAudio : public AudioOutput {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 32;
  // Channels 0..kVoiceChannels-1 are kept for voices that can be stopped (the music); one-shots
  // share the rest.
  static constexpr int kVoiceChannels = 4;

  // Opens the default sound device; null with a reason when there is none.
  static std::unique_ptr<SdlAudio> Open(std::string* error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The voice is on a mixer channel that is sounding (not paused, not ended).
  bool IsVoiceSounding(int voice) const;
  // Mixer channels that are sounding now.
  int SoundingChannels() const;

 protected:
  bool DoStart(int voice, const Voice& v) override;
  void DoOneShot(const Voice& v) override;
  void DoStop(int voice) override;
  void DoPause(int voice, bool paused) override;
  void DoGain(int voice, float gain) override;
  void DoGainsChanged() override;

 private:
  SdlAudio() = default;

  // A clip converted to the device's stereo 16-bit format, kept while the clip lives.
  struct Converted {
    std::weak_ptr<const AudioClip> clip;
    std::vector<int16_t> frames;
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkOf(const AudioClipPtr& clip);
  void DropDeadClips();

  // What each channel was last started with.
  struct ChannelUse {
    int voice = 0;  // 0 for a one-shot
    Voice what;
    Mix_Chunk* chunk = nullptr;
  };
  int ChannelOf(int voice) const;

  std::map<const AudioClip*, Converted> chunks_;
  std::vector<ChannelUse> channels_ = std::vector<ChannelUse>(kChannels);
  bool open_ = false;
};

}  // namespace engine::sdl
