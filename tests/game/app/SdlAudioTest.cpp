/*
 * Runs the real SDL_mixer output on the dummy driver and checks how it hands out channels. Sounds
 * started with Play get a voice number that can be paused, resumed and stopped, while PlayOneShot
 * sounds mix on other channels. The last test puts the output into an App and plays a game sound
 * through it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/App.h"
#include "engine/sdl/SdlAudio.h"
#include "game/app/MusicManager.h"
#include "support/World.h"

namespace audio_test {
namespace {

// The SDL_mixer output on SDL's silent device, as the tests run it.
class SdlAudioOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment; the dummy one is just the
    // default.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    audio = engine::sdl::SdlAudio::Open(&error);
    ASSERT_NE(audio, nullptr) << error;
  }
  std::unique_ptr<engine::sdl::SdlAudio> audio;
};

TEST_F(SdlAudioOutput, ALoopHoldsItsChannelThroughPauseAndStop) {
  const auto bg = MusicManager::MakeBackgroundLoop();
  const int voice = audio->Play(bg, 1, true, "bgSource");
  // Play returns 0 when it has no voice to give, so a valid voice is never 0.
  ASSERT_NE(voice, 0);
  EXPECT_TRUE(audio->IsVoiceSounding(voice));
  audio->Pause(voice);
  EXPECT_FALSE(audio->IsVoiceSounding(voice));
  audio->Resume(voice);
  EXPECT_TRUE(audio->IsVoiceSounding(voice));
  audio->Stop(voice);
  EXPECT_FALSE(audio->IsVoiceSounding(voice));
  // Unlike a pause, a stop gives the voice up: its number no longer finds anything.
  EXPECT_EQ(audio->FindVoice(voice), nullptr);
}

TEST_F(SdlAudioOutput, OneShotsMixOverTheMusicOnChannelsOfTheirOwn) {
  const auto bg = MusicManager::MakeBackgroundLoop();
  const auto click = MusicManager::MakeUiClick();
  const int voice = audio->Play(bg, 1, true, "bgSource");
  for (int i = 0; i < 3; ++i) audio->PlayOneShot(click, 1, "effectSource");
  // One looping track plus three clicks makes four channels sounding at once.
  EXPECT_EQ(audio->SoundingChannels(), 4);
  EXPECT_TRUE(audio->IsVoiceSounding(voice));
  // More voices that can be stopped than there are channels kept for them: the extra one is
  // refused, the others keep playing.
  int voices[engine::sdl::SdlAudio::kVoiceChannels] = {voice};
  // Starts at 1 because the music already holds the first place; the loop fills the remaining
  // voices.
  for (int i = 1; i < engine::sdl::SdlAudio::kVoiceChannels; ++i)
    voices[i] = audio->Play(bg, 0.5f, true, "more");
  EXPECT_EQ(audio->Play(bg, 1, true, "tooMany"), 0);
  for (int v : voices) EXPECT_TRUE(audio->IsVoiceSounding(v));
}

TEST_F(SdlAudioOutput, TheGameSoundsThroughItInPlaceOfTheRecordingOutput) {
  testing_support::World world;
  engine::App& app = world.app;
  // The raw pointer is taken before the move, since the fixture's own pointer is null afterwards
  // and the app owns the output.
  engine::sdl::SdlAudio* out = audio.get();
  app.SetAudioOutput(std::move(audio));
  engine::Object* obj = app.CreateObject("gameRoot");
  auto& music = obj->AddComponent<MusicManager>();
  music.OnPlayItemClick();
  EXPECT_EQ(out->SoundingChannels(), 1);
  EXPECT_EQ(out->History().back().clip, "itemClick");
}

}  // namespace
}  // namespace audio_test
