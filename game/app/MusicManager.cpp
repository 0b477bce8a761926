#include "game/app/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "engine/Object.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/CSoundManager.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Mono float samples turned into a clip whose loudest sample is `peak` of full scale.
engine::AudioClipPtr ToClip(const char* name, int rate, const std::vector<float>& s, float peak) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  const float scale = top > 0 ? peak * 32767.f / top : 0.f;
  clip->samples.reserve(s.size());
  for (float v : s) clip->samples.push_back(static_cast<int16_t>(std::lround(v * scale)));
  return clip;
}

// A sine oscillator stepped by rotation: one complex multiply per sample instead of a sine.
class Oscillator {
 public:
  Oscillator(float hz, int rate) {
    const double w = 2 * std::numbers::pi * hz / rate;
    c_ = std::cos(w);
    s_ = std::sin(w);
  }
  // The current value, then one sample on.
  float Next() {
    const float v = static_cast<float>(y_);
    const double x = x_ * c_ - y_ * s_;
    y_ = x_ * s_ + y_ * c_;
    x_ = x;
    return v;
  }

 private:
  double c_, s_, x_ = 1, y_ = 0;
};

// A tone gliding from f0 to f1, with a soft attack, an exponential decay of time constant tau
// and a few overtones (multiple, level); added into out from sample `at`.
struct Overtone {
  float multiple, level;
};
void AddTone(std::vector<float>& out, int rate, size_t at, float seconds, float f0, float f1,
             float tau, float level, std::initializer_list<Overtone> overtones) {
  const auto n = static_cast<size_t>(seconds * static_cast<float>(rate));
  const float attack = 0.004f, release = 0.006f;
  float phase = 0;
  for (size_t i = 0; i < n && at + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float f = f0 * std::pow(f1 / f0, t / seconds);
    phase += kTwoPi * f / static_cast<float>(rate);
    float env =
        std::exp(-t / tau) * std::min(1.f, t / attack) * std::min(1.f, (seconds - t) / release);
    float v = std::sin(phase);
    for (const Overtone& o : overtones) v += o.level * std::sin(phase * o.multiple);
    out[at + i] += level * env * v;
  }
}
}  // namespace

engine::AudioClipPtr MusicManager::MakeUiClick() {
  const int rate = 44100;
  std::vector<float> s(static_cast<size_t>(0.07f * rate));
  AddTone(s, rate, 0, 0.07f, 1480, 1180, 0.018f, 1, {{2, 0.25f}});
  return ToClip("uiClick", rate, s, 0.32f);
}

engine::AudioClipPtr MusicManager::MakeItemClick() {
  const int rate = 44100;
  std::vector<float> s(static_cast<size_t>(0.14f * rate));
  AddTone(s, rate, 0, 0.14f, 640, 390, 0.04f, 1, {{2, 0.2f}, {3, 0.08f}});
  return ToClip("itemClick", rate, s, 0.38f);
}

engine::AudioClipPtr MusicManager::MakePacketFly() {
  const int rate = 44100;
  std::vector<float> s(static_cast<size_t>(0.5f * rate));
  // A rising sparkle G5 C6 E6 G6 with a bell-like upper partial.
  const float notes[] = {783.99f, 1046.5f, 1318.5f, 1568.0f};
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<size_t>(0.055f * static_cast<float>(i) * rate);
    AddTone(s, rate, at, 0.5f - 0.055f * static_cast<float>(i), notes[i], notes[i], 0.11f,
            1.f - 0.12f * static_cast<float>(i), {{2.76f, 0.18f}, {2, 0.1f}});
  }
  return ToClip("packetFly", rate, s, 0.3f);
}

// Four bars of soft chords (C, Am, F, G) under a slow bell arpeggio. Every note is added into
// the buffer modulo its length, so the tail of the last bar sounds over the start of the first
// and the loop has no seam.
engine::AudioClipPtr MusicManager::MakeBackgroundLoop() {
  const int rate = 22050;
  const float bar = 2.f;
  const size_t n = static_cast<size_t>(4 * bar * rate);
  std::vector<float> s(n, 0.f);
  auto at = [&](float seconds) {
    return static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)));
  };
  struct Chord {
    float bass;
    float tones[3];
  };
  const Chord chords[] = {
      {130.81f, {261.63f, 329.63f, 392.00f}},  // C
      {110.00f, {220.00f, 261.63f, 329.63f}},  // Am
      {87.31f, {174.61f, 220.00f, 261.63f}},   // F
      {98.00f, {196.00f, 246.94f, 293.66f}},   // G
  };
  // Pads: each chord fades in over half a second before its bar and out half a second after.
  const float fade = 0.5f;
  for (int c = 0; c < 4; ++c) {
    const float start = static_cast<float>(c) * bar - fade;
    const float length = bar + 2 * fade;
    const size_t count = at(length);
    std::vector<std::pair<Oscillator, float>> voices;
    voices.emplace_back(Oscillator(chords[c].bass, rate), 0.5f);
    for (float f : chords[c].tones) {
      voices.emplace_back(Oscillator(f, rate), 0.3f);
      voices.emplace_back(Oscillator(f * 1.004f, rate), 0.3f);  // a slow beat, like a chorus
      voices.emplace_back(Oscillator(2 * f, rate), 0.06f);
    }
    Oscillator window(0.5f / length, rate);  // half a sine over the whole chord
    const size_t first = (at(start) + n) % n;
    for (size_t i = 0; i < count; ++i) {
      const float w = window.Next();
      float v = 0;
      for (auto& [osc, level] : voices) v += level * osc.Next();
      s[(first + i) % n] += w * w * v;
    }
  }
  // Arpeggio: eighth notes on the chord tones an octave up.
  const int pattern[] = {0, 1, 2, 1, 3, 2, 1, 2};
  const float eighth = bar / 8;
  const float tail = 1.2f;
  const size_t tailCount = at(tail);
  const float decay = std::exp(-1.f / (0.35f * static_cast<float>(rate)));
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 8; ++k) {
      const int p = pattern[k];
      const float f = p == 3 ? chords[c].tones[0] * 4 : chords[c].tones[p] * 2;
      const size_t start = at(static_cast<float>(c) * bar + static_cast<float>(k) * eighth);
      Oscillator fundamental(f, rate), third(3 * f, rate);
      float env = 1;
      for (size_t i = 0; i < tailCount; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float shape = std::min(1.f, t / 0.01f) * std::min(1.f, (tail - t) / 0.05f);
        const float v = fundamental.Next() + 0.15f * third.Next();
        s[(start + i) % n] += 0.55f * env * shape * v;
        env *= decay;
      }
    }
  }
  return ToClip("bg", rate, s, 0.2f);
}

void MusicManager::Awake() {
  if (!uiClick) uiClick = MakeUiClick();
  if (!itemClick) itemClick = MakeItemClick();
  if (!packetFly) packetFly = MakePacketFly();
}

void MusicManager::Init() {
  if (inited) return;
  inited = true;
  bgSource = &GetObject().CreateChild("bgSource")->AddComponent<engine::AudioSource>();
  bgSource->loop = true;
  effectSource = &GetObject().CreateChild("effectSource")->AddComponent<engine::AudioSource>();
  Route();
}

// The volume manager may come up after the sources; they join its groups once it is there.
void MusicManager::Route() {
  CSoundManager* sound = CSoundManager::Instance;
  if (!sound) return;
  if (!bgSource->outputAudioMixerGroup) bgSource->outputAudioMixerGroup = sound->backgroundMusic;
  if (!effectSource->outputAudioMixerGroup)
    effectSource->outputAudioMixerGroup = sound->backgroundSoundEffects;
}

void MusicManager::InitMusciLocal() {
  if (UserData* legacy = UserData::inst)
    ApplySwitches(legacy->musicState.get(), legacy->soundState.get());
}

void MusicManager::InitMusic() {
  if (UserDataStorage* record = UserDataStorage::inst)
    ApplySwitches(record->musicState, record->soundState);
}

void MusicManager::ApplySwitches(int32_t musicState, int32_t soundState) {
  Init();
  shouldPlayBg = musicState == 1;
  shouldPlayEffect = soundState == 1;
  SetBGState();
  effectSource->SetVolume(shouldPlayEffect ? 1.f : 0.f);
}

bool MusicManager::SplashIsOver() const {
  return gameRoot::inst && gameRoot::inst->splashIsClose;
}

void MusicManager::StartMusic() {
  if (!bgIsplaying) bgSource->Play();
  bgIsplaying = true;
}

engine::Routine MusicManager::WaitForSplashThenPlay() {
  co_await engine::WaitUntil(
      [this] { return SplashIsOver() || CFunc::PPGetString(kNotShowSplashAdKey) == "1"; });
  waiting_ = false;
  StartMusic();
}

void MusicManager::SetBGState() {
  Init();
  // The loop takes a moment to make, so only a game that plays music makes it.
  if (!bg) bg = MakeBackgroundLoop();
  bgSource->clip = bg;
  Route();
  bgSource->SetVolume(shouldPlayBg ? 1.f : 0.f);
  if (shouldPlayBg) {
    if (!SplashIsOver()) {
      // One wait at a time; it starts the music when the splash phase is over.
      if (!waiting_) {
        waiting_ = true;
        waitForSplash_ = StartRoutine(WaitForSplashThenPlay());
      }
    } else {
      StartMusic();
    }
    return;
  }
  // Switched off while waiting: the music must not start when the splash ends.
  if (waiting_) {
    StopRoutine(waitForSplash_);
    waiting_ = false;
  }
  bgSource->Pause();
  bgIsplaying = false;
}

void MusicManager::SetBGMSwitch() {
  shouldPlayBg = !shouldPlayBg;
  SetBGState();
  const int32_t musicState = shouldPlayBg ? 1 : 0;
  if (UserData* legacy = UserData::inst) legacy->musicState = musicState;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->musicState = musicState;
    record->SaveUserContentsToNetwork();
  }
  if (CAnalytics::inst) CAnalytics::inst->OnMusicStateChange(musicState);
}

void MusicManager::SetEffectSwitch() {
  Init();
  shouldPlayEffect = !shouldPlayEffect;
  effectSource->SetVolume(shouldPlayEffect ? 1.f : 0.f);
  const int32_t soundState = shouldPlayEffect ? 1 : 0;
  if (UserData* legacy = UserData::inst) legacy->soundState = soundState;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->soundState = soundState;
    record->SaveUserContentsToNetwork();
  }
  if (CAnalytics::inst) CAnalytics::inst->OnSoundStateChange(soundState);
}

void MusicManager::PlayEffect(const engine::AudioClipPtr& clip) {
  if (!shouldPlayEffect) return;
  Init();
  Route();
  effectSource->PlayOneShot(clip);
}

void MusicManager::PlayUIClick() {
  if (gameRoot::inst && gameRoot::inst->musicManager) gameRoot::inst->musicManager->OnPlayUIClick();
}

void MusicManager::OnPlayUIClick() {
  PlayEffect(uiClick);
}

void MusicManager::OnPlayItemClick() {
  PlayEffect(itemClick);
}

void MusicManager::OnPlayPakectFly() {
  PlayEffect(packetFly);
}
