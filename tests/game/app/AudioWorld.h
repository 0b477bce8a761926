// A headless world with the music manager, the volume manager, both player records and the
// event catalogue, playing into the recording output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/CSoundManager.h"
#include "game/app/MusicManager.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "support/TempDir.h"

namespace audio_test {

constexpr float kDt = 1.f / 60;

class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
    engine::Object* rootObj = app->CreateObject("gameRoot");
    root = &rootObj->AddComponent<gameRoot>();
    analytics = &rootObj->AddComponent<CAnalytics>();
    record = &rootObj->AddComponent<UserDataStorage>();
    root->userData = record;
    sound = &rootObj->AddComponent<CSoundManager>();
    music = &rootObj->AddComponent<MusicManager>();
    root->musicManager = music;
    legacy = std::make_unique<UserData>();
    UserData::inst = legacy.get();
    app->ClearOnTeardown(UserData::inst);
    app->Step(kDt);
  }
  void TearDown() override { app.reset(); }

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
    int value = -1;
    for (const auto& [k, v] : analytics->userProperties)
      if (k == key) value = v.get<int>();
    return value;
  }

  testing_support::TempDir dir;
  std::unique_ptr<engine::App> app;
  gameRoot* root = nullptr;
  CAnalytics* analytics = nullptr;
  UserDataStorage* record = nullptr;
  CSoundManager* sound = nullptr;
  MusicManager* music = nullptr;
  std::unique_ptr<UserData> legacy;
};

}  // namespace audio_test
