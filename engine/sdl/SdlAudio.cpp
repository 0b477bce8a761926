#include "engine/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {
int MixVolume(float gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

// Mono samples at any rate to interleaved stereo at the device rate (linear interpolation).
std::vector<int16_t> ToDeviceFrames(const AudioClip& clip) {
  std::vector<int16_t> out;
  if (clip.samples.empty() || clip.sampleRate <= 0) return out;
  const double step = static_cast<double>(clip.sampleRate) / SdlAudio::kRate;
  const auto n = static_cast<size_t>(static_cast<double>(clip.samples.size()) / step);
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    const double pos = static_cast<double>(i) * step;
    const auto a = static_cast<size_t>(pos);
    const size_t b = std::min(a + 1, clip.samples.size() - 1);
    const double t = pos - static_cast<double>(a);
    const auto s =
        static_cast<int16_t>(std::lround(clip.samples[a] * (1 - t) + clip.samples[b] * t));
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

// While it lives, whatever the sound libraries write to the standard error goes nowhere: ALSA
// reports every configuration it tries on a machine without a sound card in lines of its own,
// while the reason that matters comes back through SDL_GetError.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<SdlAudio> {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  QuietStderr quiet;
  // Counted by SDL, so every output that opened it closes it again.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no sound system");
  // SDL converts to whatever the device wants, so the format here is the one we mix in.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    auto out = fail("no sound device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return out;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kVoiceChannels);
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  audio->open_ = true;
  return audio;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  channels_.clear();
  for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::DropDeadClips() {
  // A clip that is gone is on no channel any more (the channel records hold their clips).
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.expired()) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

Mix_Chunk* SdlAudio::ChunkOf(const AudioClipPtr& clip) {
  DropDeadClips();
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  Converted c;
  c.clip = clip;
  c.frames = ToDeviceFrames(*clip);
  if (c.frames.empty()) return nullptr;
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.frames.data()),
                              static_cast<Uint32>(c.frames.size() * sizeof(int16_t)));
  if (!c.chunk) return nullptr;
  Mix_Chunk* chunk = c.chunk;
  chunks_.emplace(clip.get(), std::move(c));  // the frames' buffer moves with the vector
  return chunk;
}

int SdlAudio::ChannelOf(int voice) const {
  if (voice == 0) return -1;
  for (int ch = 0; ch < kVoiceChannels; ++ch)
    if (channels_[static_cast<size_t>(ch)].voice == voice) return ch;
  return -1;
}

bool SdlAudio::DoStart(int voice, const Voice& v) {
  Mix_Chunk* chunk = ChunkOf(v.clip);
  if (!chunk) return false;
  int free = -1;
  for (int ch = 0; ch < kVoiceChannels && free < 0; ++ch) {
    const ChannelUse& use = channels_[static_cast<size_t>(ch)];
    // Free when never used, stopped, or a voice that played to its end.
    if (use.voice == 0 || voices_.count(use.voice) == 0 || !Mix_Playing(ch)) free = ch;
  }
  if (free < 0) return false;
  Mix_HaltChannel(free);
  Mix_Volume(free, MixVolume(v.Gain()));
  if (Mix_PlayChannel(free, chunk, v.loop ? -1 : 0) < 0) return false;
  channels_[static_cast<size_t>(free)] = {voice, v, chunk};
  return true;
}

void SdlAudio::DoOneShot(const Voice& v) {
  Mix_Chunk* chunk = ChunkOf(v.clip);
  if (!chunk) return;
  for (int ch = kVoiceChannels; ch < kChannels; ++ch) {
    if (Mix_Playing(ch)) continue;
    Mix_Volume(ch, MixVolume(v.Gain()));
    if (Mix_PlayChannel(ch, chunk, 0) >= 0) channels_[static_cast<size_t>(ch)] = {0, v, chunk};
    return;
  }
  // Every channel busy: this blip is dropped rather than cutting another one off.
}

void SdlAudio::DoStop(int voice) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channels_[static_cast<size_t>(ch)] = {};
}

void SdlAudio::DoPause(int voice, bool paused) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  if (paused)
    Mix_Pause(ch);
  else
    Mix_Resume(ch);
}

void SdlAudio::DoGain(int voice, float gain) {
  const int ch = ChannelOf(voice);
  if (ch >= 0) Mix_Volume(ch, MixVolume(gain));
}

void SdlAudio::DoGainsChanged() {
  for (int ch = kVoiceChannels; ch < kChannels; ++ch) {
    const ChannelUse& use = channels_[static_cast<size_t>(ch)];
    if (use.what.clip && Mix_Playing(ch)) Mix_Volume(ch, MixVolume(use.what.Gain()));
  }
}

bool SdlAudio::IsVoiceSounding(int voice) const {
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

int SdlAudio::SoundingChannels() const {
  int n = 0;
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_Playing(ch) && !Mix_Paused(ch)) ++n;
  return n;
}

}  // namespace engine::sdl
