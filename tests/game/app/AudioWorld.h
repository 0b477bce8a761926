// The music manager and the volume manager with both player records and the event catalogue,
// playing into the recording output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.h"
#include "game/app/CSoundManager.h"
#include "game/app/MusicManager.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "support/World.h"

namespace audio_test {

constexpr float kDt = testing_support::World::kDt;

class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<testing_support::World>(testing_support::WorldOptions().Services(
        testing_support::kCAnalytics | testing_support::kUserDataStorage |
        testing_support::kCSoundManager | testing_support::kMusicManager));
    app = &world->app;
    root = world->root;
    record = world->record;
    sound = world->sound;
    music = world->music;
    // A legacy record of its initial values and nothing to save yet, as the switches find it.
    legacy = std::make_unique<UserData>();
    UserData::inst = legacy.get();
    app->ClearOnTeardown(UserData::inst);
    app->Step(kDt);
  }
  void TearDown() override { world.reset(); }

  engine::AudioOutput& Out() { return app->Audio(); }

  // Plays of one clip so far.
  int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& p : Out().History())
      if (p.clip == clip) ++n;
    return n;
  }
  // The music's voice, or null when the source plays nothing.
  const engine::AudioOutput::Voice* MusicVoice() {
    return music->bgSource ? Out().FindVoice(music->bgSource->VoiceId()) : nullptr;
  }
  // The level the music is heard at now (0 when it is not sounding).
  float MusicGain() {
    const auto* v = MusicVoice();
    return v && !v->paused ? v->Gain() : 0.f;
  }
  void EndSplash() { root->splashIsClose = true; }
  void PlayAllEffects() {
    music->OnPlayUIClick();
    music->OnPlayItemClick();
    music->OnPlayPakectFly();
  }
  int EffectPlays() { return Plays("uiClick") + Plays("itemClick") + Plays("packetFly"); }
  // The last value reported for one user property, or -1.
  int LastProperty(const std::string& key) {
    const auto reported = world->Reported(key);
    return reported.empty() ? -1 : reported.back().get<int>();
  }

  std::unique_ptr<testing_support::World> world;
  engine::App* app = nullptr;
  gameRoot* root = nullptr;
  UserDataStorage* record = nullptr;
  CSoundManager* sound = nullptr;
  MusicManager* music = nullptr;
  std::unique_ptr<UserData> legacy;
};

}  // namespace audio_test
