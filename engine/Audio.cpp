/*
 * Computes playback levels from mixer decibels and tracks started sounds by id. A source asks the
 * App's output to play; the output builds a Voice, offers it to a Do* hook and, once accepted,
 * keeps it in a table until it is stopped. The table stores the plain volume, and the effective
 * gain is worked out on demand through group, mixer and output chain. A changed mixer level
 * therefore has to be pushed to running voices through RefreshGains.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

namespace {
// Mixer chains are short; a loop made by mistake must not hang the mixing.
constexpr int kMaxChain = 16;
}  // namespace

float AudioMixerGroup::Gain() const {
  auto mixer = mixer_.lock();
  // The link to the mixer is weak because the mixer owns its groups. A group that outlives its
  // mixer plays at unchanged level.
  return mixer ? mixer->Gain() : 1.f;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  return std::make_shared<AudioMixer>(std::move(name));
}

void AudioMixer::ExposeParameter(const std::string& parameter, float decibels) {
  parameters_[parameter] = decibels;
}

bool AudioMixer::SetFloat(const std::string& parameter, float decibels) {
  auto it = parameters_.find(parameter);
  // Only exposed names can be set. NaN and infinity are refused because they would spread through
  // the product in Gain to every voice below this mixer.
  if (it == parameters_.end() || !std::isfinite(decibels)) return false;
  it->second = decibels;
  // Runs after the store, since the voices recompute their gain from parameters_.
  if (App* app = App::Current()) app->Audio().RefreshGains();
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& decibels) const {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  decibels = it->second;
  return true;
}

AudioMixerGroupPtr AudioMixer::AddGroup(const std::string& name) {
  if (auto found = FindGroup(name)) return found;
  // weak_from_this gives a live link only when a shared_ptr owns the mixer, as with Create;
  // otherwise the group would ignore the mixer's level.
  auto group = std::make_shared<AudioMixerGroup>(name, weak_from_this());
  groups_.push_back(group);
  return group;
}

AudioMixerGroupPtr AudioMixer::FindGroup(const std::string& name) const {
  for (const auto& g : groups_)
    if (g->Name() == name) return g;
  return nullptr;
}

float AudioMixer::DecibelsToGain(float decibels) {
  if (decibels <= kSilentDecibels) return 0.f;
  // For example, -20 dB gives 10^-1 = 0.1, and 0 dB gives 1.
  return std::pow(10.f, decibels / 20.f);
}

float AudioMixer::Gain() const {
  float gain = 1.f;
  std::shared_ptr<const AudioMixer> hold;
  const AudioMixer* mixer = this;
  for (int depth = 0; mixer && depth < kMaxChain; ++depth) {
    for (const auto& [name, db] : mixer->parameters_) gain *= DecibelsToGain(db);
    if (!mixer->output_) break;
    // Holds the next mixer alive while the raw pointer reads it, as the group only has a weak
    // link. A mixer already gone yields null and ends the walk.
    hold = mixer->output_->Mixer();
    mixer = hold.get();
  }
  return gain;
}

float AudioOutput::Voice::Gain() const {
  float g = volume * (group ? group->Gain() : 1.f);
  // Clamped after multiplying, so volume 2 in a group at 0.25 gives 0.5, not 0.25.
  return std::clamp(g, 0.f, 1.f);
}

int AudioOutput::Play(const AudioClipPtr& clip, float volume, bool loop, const std::string& source,
                      const AudioMixerGroupPtr& group) {
  if (!clip) return 0;
  Voice v{clip, source, group, volume, loop, false};
  const int id = nextVoice_++;
  // A refused start leaves neither a voice nor a history entry. Its id is used up, and 0 can mean
  // "no voice" because ids start at 1.
  if (!DoStart(id, v)) return 0;
  if (recording_)
    history_.push_back(
        {clip->name, source, volume, loop, v.Gain(), false, group ? group->Name() : ""});
  voices_.emplace(id, std::move(v));
  return id;
}

void AudioOutput::PlayOneShot(const AudioClipPtr& clip, float volume, const std::string& source,
                              const AudioMixerGroupPtr& group) {
  if (!clip) return;
  Voice v{clip, source, group, volume, false, false};
  if (recording_)
    history_.push_back(
        {clip->name, source, volume, false, v.Gain(), true, group ? group->Name() : ""});
  DoOneShot(v);
}

void AudioOutput::Stop(int voice) {
  // The hook runs only for an id still in the table, so stopping twice reaches the backend once.
  if (voices_.erase(voice)) DoStop(voice);
}

void AudioOutput::Pause(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused) return;
  it->second.paused = true;
  DoPause(voice, true);
}

void AudioOutput::Resume(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  DoPause(voice, false);
}

void AudioOutput::SetVolume(int voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  DoGain(voice, it->second.Gain());
}

void AudioOutput::RefreshGains() {
  for (const auto& [id, v] : voices_) DoGain(id, v.Gain());
  DoGainsChanged();
}

const AudioOutput::Voice* AudioOutput::FindVoice(int voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

void AudioSource::Play() {
  AudioOutput& out = GetApp().Audio();
  // Resumes only when the paused voice still holds the same clip; a swapped clip falls through to
  // a fresh start. The volume goes first so that the sound doesn't return at its old level.
  if (const auto* v = out.FindVoice(voice_); v && v->paused && v->clip == clip) {
    out.SetVolume(voice_, volume);
    out.Resume(voice_);
    return;
  }
  Stop();
  voice_ = out.Play(clip, volume, loop, GetObject().Name(), outputAudioMixerGroup);
}

void AudioSource::Pause() {
  if (voice_) GetApp().Audio().Pause(voice_);
}

void AudioSource::Stop() {
  if (voice_) GetApp().Audio().Stop(voice_);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float scale) {
  GetApp().Audio().PlayOneShot(oneShot, volume * scale, GetObject().Name(), outputAudioMixerGroup);
}

bool AudioSource::IsPlaying() const {
  if (!voice_) return false;
  const auto* v = GetApp().Audio().FindVoice(voice_);
  return v && !v->paused;
}

bool AudioSource::IsPaused() const {
  if (!voice_) return false;
  const auto* v = GetApp().Audio().FindVoice(voice_);
  return v && v->paused;
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (voice_) GetApp().Audio().SetVolume(voice_, v);
}

}  // namespace engine
