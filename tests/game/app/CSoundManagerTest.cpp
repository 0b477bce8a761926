/*
 * Checks how volumes from 0 to 1 become mixer decibels and what is then heard. A volume setter
 * stores its value and writes the decibels to a parameter of its mixer; a playing voice's gain is
 * the product of the mixers it passes through, so the tests read both the parameter and the gain
 * in the recording output. The fixture builds a fresh world for each test, so volumes changed in
 * one do not reach the next. The conversion and the bare mixer tests need no world.
 */
#include <cmath>

#include "AudioWorld.h"

namespace audio_test {
namespace {

using Volumes = AudioWorld;

// 123 lies outside the -80 to 0 range, so a failed read cannot pass for a real level. EXPECT is
// used because ASSERT cannot be used in a function that returns a value.
float Param(const engine::AudioMixerPtr& mixer, const char* name) {
  float db = 123;
  EXPECT_TRUE(mixer->GetFloat(name, db)) << name;
  return db;
}

TEST(VolumeToDecibels, IsLinearFromMinus80To0AndStaysInRange) {
  struct Case {
    // The results fit -80 + 80 * v with v held to 0..1: 0.25 gives -60, -1 is treated as 0 and 3
    // as 1. NaN ends up as silence.
    float v, db;
  } cases[] = {{0, -80}, {0.5f, -40}, {1, 0}, {0.25f, -60}, {-1, -80}, {3, 0}, {NAN, -80}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CSoundManager::VolumeToDecibels(c.v), c.db) << c.v;
}

// Each volume, its setter, its mixer and its parameter.
struct VolumeCase {
  const char* name;
  // Pointers to members, because the table of cases is built before any world exists; the test
  // applies them to the fixture's own manager.
  void (CSoundManager::*set)(float);
  engine::AudioMixerPtr CSoundManager::*mixer;
  const char* parameter;
  float CSoundManager::*field;
};

// AudioWorld is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EachVolume : public AudioWorld, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(EachVolume, HalfIsAppliedAsMinus40Decibels) {
  const VolumeCase& c = GetParam();
  (sound->*c.set)(0.5f);
  EXPECT_FLOAT_EQ(sound->*c.field, 0.5f);
  EXPECT_FLOAT_EQ(Param(sound->*c.mixer, c.parameter), -40.f);
  (sound->*c.set)(0.f);
  EXPECT_FLOAT_EQ(Param(sound->*c.mixer, c.parameter), -80.f);
  (sound->*c.set)(1.f);
  EXPECT_FLOAT_EQ(Param(sound->*c.mixer, c.parameter), 0.f);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeMixers, EachVolume,
    ::testing::Values(VolumeCase{"Main", &CSoundManager::SetMainVol, &CSoundManager::mainMixer,
                                 "mainVol", &CSoundManager::mainVol},
                      VolumeCase{"Music", &CSoundManager::SetMusicVol, &CSoundManager::musicMixer,
                                 "musicMasterVol", &CSoundManager::musicVol},
                      VolumeCase{"Sound", &CSoundManager::SetSoundVol, &CSoundManager::soundMixer,
                                 "soundMasterVol", &CSoundManager::soundVol}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Volumes, OpenAndCloseSetTheWholeRange) {
  sound->closeVol();
  sound->closeMusicVol();
  sound->closeSoundVol();
  EXPECT_FLOAT_EQ(Param(sound->mainMixer, "mainVol"), -80.f);
  EXPECT_FLOAT_EQ(Param(sound->musicMixer, "musicMasterVol"), -80.f);
  EXPECT_FLOAT_EQ(Param(sound->soundMixer, "soundMasterVol"), -80.f);
  // Closing and opening also update the stored volumes, not just the mixers.
  EXPECT_FLOAT_EQ(sound->mainVol + sound->musicVol + sound->soundVol, 0.f);
  sound->openVol();
  sound->openMusicVol();
  sound->openSoundVol();
  EXPECT_FLOAT_EQ(Param(sound->mainMixer, "mainVol"), 0.f);
  EXPECT_FLOAT_EQ(Param(sound->musicMixer, "musicMasterVol"), 0.f);
  EXPECT_FLOAT_EQ(Param(sound->soundMixer, "soundMasterVol"), 0.f);
  EXPECT_FLOAT_EQ(sound->mainVol + sound->musicVol + sound->soundVol, 3.f);
}

TEST_F(Volumes, TheFirstFrameAppliesTheScenesVolumes) {
  engine::Object* obj = app->CreateObject("sceneSound");
  auto& other = obj->AddComponent<CSoundManager>();
  // Written straight to the fields, past the setters, so the mixers learn of them only in the Step
  // below: 0.25 becomes -60 dB and 0.5 becomes -40. The music volume is left at its default, which
  // is full.
  other.mainVol = 0.25f;
  other.soundVol = 0.5f;
  app->Step(kDt);
  EXPECT_EQ(CSoundManager::Instance, sound);  // the first one stays the instance
  EXPECT_FLOAT_EQ(Param(other.mainMixer, "mainVol"), -60.f);
  EXPECT_FLOAT_EQ(Param(other.musicMixer, "musicMasterVol"), 0.f);
  EXPECT_FLOAT_EQ(Param(other.soundMixer, "soundMasterVol"), -40.f);
}

TEST_F(Volumes, APlayingTrackFollowsItsMixersAtOnce) {
  EndSplash();
  music->InitMusciLocal();
  // MusicGain gives 0 when nothing sounds, so this makes sure a track is playing before the levels
  // are compared.
  ASSERT_FLOAT_EQ(MusicGain(), 1.f);
  sound->SetMusicVol(0.5f);  // -40 dB is a hundredth of the amplitude
  EXPECT_NEAR(MusicGain(), 0.01f, 1e-5f);
  sound->SetMainVol(0.75f);  // and -20 dB more on the main mixer
  EXPECT_NEAR(MusicGain(), 0.001f, 1e-6f);
  // Closed has to mean a gain of exactly 0; -80 dB taken literally would still leave a
  // ten-thousandth of the amplitude.
  sound->closeMusicVol();
  EXPECT_FLOAT_EQ(MusicGain(), 0.f);
  sound->openMusicVol();
  // The main volume is still at 0.75 here, so opening the music alone would not bring the gain
  // back to 1.
  sound->openVol();
  EXPECT_FLOAT_EQ(MusicGain(), 1.f);
}

TEST_F(Volumes, EffectsAreHeardThroughTheMainMixerAlone) {
  // The start-up closes the effects mixer for a record whose setupSound is 0 (the default);
  // the blips still sound, and the main volume still governs them.
  sound->closeSoundVol();
  music->OnPlayUIClick();
  sound->closeVol();
  music->OnPlayUIClick();
  ASSERT_EQ(Plays("uiClick"), 2);
  // The history holds the gain at the time of each play, so the first click still shows 1 after
  // the main volume was closed.
  EXPECT_FLOAT_EQ(Out().History()[Out().History().size() - 2].gain, 1.f);
  EXPECT_FLOAT_EQ(Out().History().back().gain, 0.f);
}

TEST_F(Volumes, SceneSourcesAreRoutedToTheMusicOrTheSoundGroup) {
  engine::Object* obj = app->CreateObject("player");
  auto& a = obj->CreateChild("a")->AddComponent<engine::AudioSource>();
  auto& b = obj->CreateChild("b")->AddComponent<engine::AudioSource>();
  sound->SetSceneMusicMixer(a);
  sound->SetSceneSoundMixer(b);
  EXPECT_EQ(a.outputAudioMixerGroup, sound->backgroundMusic);
  EXPECT_EQ(b.outputAudioMixerGroup, sound->soundeffect);
  // Unlike the click effects, a source routed to this group does obey the effects mixer, and a
  // voice already playing follows a later change.
  sound->closeSoundVol();
  b.clip = MusicManager::MakeUiClick();
  b.Play();
  EXPECT_FLOAT_EQ(Out().FindVoice(b.VoiceId())->Gain(), 0.f);
  sound->SetSoundVol(0.5f);
  EXPECT_NEAR(Out().FindVoice(b.VoiceId())->Gain(), 0.01f, 1e-5f);
}

TEST(AudioMixer, UnknownParametersAreRefusedAndChangeNothing) {
  auto mixer = engine::AudioMixer::Create("m");
  mixer->ExposeParameter("vol", -6);
  // Parameter names are case-sensitive: "Vol" is not "vol".
  EXPECT_FALSE(mixer->SetFloat("Vol", 0));
  EXPECT_FALSE(mixer->SetFloat("vol", NAN));
  float db = 0;
  EXPECT_FALSE(mixer->GetFloat("other", db));
  ASSERT_TRUE(mixer->GetFloat("vol", db));
  EXPECT_FLOAT_EQ(db, -6.f);
}

TEST(AudioMixer, AChainThatLoopsBackEndsInsteadOfHanging) {
  auto a = engine::AudioMixer::Create("a");
  auto b = engine::AudioMixer::Create("b");
  a->ExposeParameter("v", -20);
  b->ExposeParameter("v", 0);
  a->SetOutput(b->AddGroup("in"));
  b->SetOutput(a->AddGroup("in"));
  // Once round the loop is 0.1 (-20 dB) times 1 (0 dB). Further rounds could only lower that, so
  // the bounds hold wherever the walk stops.
  const float gain = a->Gain();
  EXPECT_GE(gain, 0.f);
  EXPECT_LE(gain, 0.1f);
  a->SetOutput(nullptr);  // break the cycle so both are freed
}

}  // namespace
}  // namespace audio_test
