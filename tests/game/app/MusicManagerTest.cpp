/*
 * These tests drive MusicManager through the AudioWorld fixture and read the results back from its
 * audio output's play history. Switch values go into the player record or the legacy one,
 * InitMusic or InitMusciLocal reads them, and the tests then check the source state, the gains and
 * the play counts. The splash phase matters throughout: background music starts only after it
 * ends, so a test that is not about waiting ends it first. The toggles are also checked for what
 * they write back to both records and report as properties.
 */
#include "AudioWorld.h"
#include "game/util/CFunc.h"

namespace audio_test {
namespace {

using MusicSwitches = AudioWorld;

// Which record the switches come from, and what each one holds.
struct SwitchCase {
  const char* name;
  // True writes the values to the player record and reads them with InitMusic; false uses the
  // legacy record and InitMusciLocal.
  bool fromPlayerRecord;
  int32_t musicState, soundState;
  bool musicPlays, effectsPlay;
};

// Combines the shared audio fixture with a parameter, so each case runs in a world of its own.
class SwitchesFromRecord : public AudioWorld, public ::testing::WithParamInterface<SwitchCase> {};

// The splash is ended before the switches are read, otherwise the music would still be waiting and
// musicPlays could not be told from a late start. With RecordSoundOff (1, 0) the music plays at
// gain 1 and none of the effects is recorded.
TEST_P(SwitchesFromRecord, EffectsFollowTheSoundSwitchAndMusicTheMusicSwitch) {
  const SwitchCase& c = GetParam();
  EndSplash();
  if (c.fromPlayerRecord) {
    record->musicState = c.musicState;
    record->soundState = c.soundState;
    music->InitMusic();
  } else {
    legacy->musicState = c.musicState;
    legacy->soundState = c.soundState;
    music->InitMusciLocal();
  }
  PlayAllEffects();
  app->Step(kDt);

  // PlayAllEffects asks for three effects, so the count is 3 with the switch on; with it off
  // nothing reaches the output at all, rather than playing at zero volume.
  EXPECT_EQ(EffectPlays(), c.effectsPlay ? 3 : 0);
  EXPECT_EQ(music->bgSource->IsPlaying(), c.musicPlays);
  EXPECT_FLOAT_EQ(MusicGain(), c.musicPlays ? 1.f : 0.f);
  EXPECT_EQ(music->shouldPlayBg, c.musicPlays);
  EXPECT_EQ(music->shouldPlayEffect, c.effectsPlay);
}

INSTANTIATE_TEST_SUITE_P(BothRecords, SwitchesFromRecord,
                         ::testing::Values(SwitchCase{"LegacyAllOn", false, 1, 1, true, true},
                                           SwitchCase{"LegacySoundOff", false, 1, 0, true, false},
                                           SwitchCase{"LegacyMusicOff", false, 0, 1, false, true},
                                           SwitchCase{"RecordSoundOff", true, 1, 0, true, false},
                                           SwitchCase{"RecordMusicOff", true, 0, 1, false, true},
                                           // Anything but 1 is off.
                                           SwitchCase{"RecordTwoIsOff", true, 2, 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both reads act on the same source, so the later one has to undo what the earlier one started.
// The legacy values 1 and 1 start the track, then the record's 0 and 0 pause it and block the
// effects.
TEST_F(MusicSwitches, ThePlayerRecordReadLaterWinsOverTheLegacyOne) {
  EndSplash();
  legacy->musicState = 1;
  legacy->soundState = 1;
  music->InitMusciLocal();
  ASSERT_TRUE(music->bgSource->IsPlaying());

  record->musicState = 0;
  record->soundState = 0;
  music->InitMusic();
  PlayAllEffects();
  EXPECT_FALSE(music->bgSource->IsPlaying());
  // Paused rather than stopped is what lets the track carry on below with the play count still at
  // 1.
  EXPECT_TRUE(music->bgSource->IsPaused());
  EXPECT_EQ(EffectPlays(), 0);

  // And back on: the same track carries on, it is not started a second time.
  record->musicState = 1;
  music->InitMusic();
  EXPECT_TRUE(music->bgSource->IsPlaying());
  EXPECT_EQ(Plays("bg"), 1);
}

TEST_F(MusicSwitches, TheMusicLoopsThroughTheMusicGroupAndTheEffectsThroughTheirs) {
  EndSplash();
  music->InitMusciLocal();
  music->OnPlayUIClick();
  // Stops the test here if either sound is absent, since the entries are then read by index: the
  // music first, the click second.
  ASSERT_EQ(Out().History().size(), 2u);
  const auto& bg = Out().History()[0];
  EXPECT_EQ(bg.clip, "bg");
  EXPECT_TRUE(bg.loop);
  EXPECT_EQ(bg.group, "backgroundMusic");
  const auto& click = Out().History()[1];
  EXPECT_TRUE(click.oneShot);
  EXPECT_EQ(click.group, "backgroundSoundEffects");
}

// Builds a bare App instead of using the fixture, because the order of creation is the point:
// MusicManager exists and has played a click before CSoundManager is added. Its sources must still
// end up in the right groups afterwards.
TEST(MusicRouting, SourcesMadeBeforeTheVolumeManagerJoinItsGroupsLater) {
  testing_support::TempDir dir;
  engine::App app({.persistentDir = dir.Path()});
  engine::Object* obj = app.CreateObject("gameRoot");
  auto& root = obj->AddComponent<gameRoot>();
  // With the splash phase already over, InitMusic below starts the track within the call, and the
  // last history entry is the music.
  root.splashIsClose = true;
  obj->AddComponent<UserDataStorage>();
  auto& music = obj->AddComponent<MusicManager>();
  music.OnPlayUIClick();
  EXPECT_EQ(app.Audio().History().back().group, "");
  auto& sound = app.CreateObject("sound")->AddComponent<CSoundManager>();
  // Closing the volume before the second click gives a visible proof of routing: that click, entry
  // 1, is recorded with gain 0.
  sound.closeVol();
  music.OnPlayUIClick();
  music.InitMusic();
  EXPECT_EQ(app.Audio().History()[1].group, "backgroundSoundEffects");
  EXPECT_FLOAT_EQ(app.Audio().History()[1].gain, 0.f);
  EXPECT_EQ(app.Audio().History().back().group, "backgroundMusic");
}

// Three quick calls must give three plays; a source that restarted its clip or ignored calls while
// busy would fail here.
TEST_F(MusicSwitches, OverlappingEffectsAllPlay) {
  music->OnPlayItemClick();
  music->OnPlayItemClick();
  music->OnPlayItemClick();
  EXPECT_EQ(Plays("itemClick"), 3);
}

// How the splash phase ends before the music may start.
struct SplashEnd {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; the world and the root
  // are handed in as arguments.
  void (*end)(AudioWorld&, gameRoot&);
};

class MusicAfterSplash : public AudioWorld, public ::testing::WithParamInterface<SplashEnd> {};

// Either signal alone must release the waiting music. Each case first shows that two seconds pass
// without a play, then sends its signal and expects exactly one start.
TEST_P(MusicAfterSplash, TheMusicWaitsForTheEndOfTheSplashPhase) {
  // Sets the stored signal to off, so that the music cannot start before the case sends its own
  // signal.
  CFunc::PPSetString(MusicManager::kNotShowSplashAdKey, "0");
  music->InitMusciLocal();
  app->StepSeconds(2, kDt);
  EXPECT_EQ(Plays("bg"), 0);
  EXPECT_FALSE(music->bgIsplaying);

  GetParam().end(*this, *root);
  // Two frames are allowed for the waiting start to notice the signal and play.
  app->Step(kDt);
  app->Step(kDt);
  EXPECT_TRUE(music->bgSource->IsPlaying());
  EXPECT_TRUE(music->bgIsplaying);

  // The player record's switches arriving afterwards do not start it a second time.
  music->InitMusic();
  // Half a second of frames gives a second start, if one were pending, time to show up in the
  // count.
  app->StepSeconds(0.5f, kDt);
  EXPECT_EQ(Plays("bg"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EitherSignal, MusicAfterSplash,
    ::testing::Values(SplashEnd{"SplashIsClose",
                                [](AudioWorld&, gameRoot& r) { r.splashIsClose = true; }},
                      SplashEnd{"StoredSetting",
                                [](AudioWorld&, gameRoot&) {
                                  CFunc::PPSetString(MusicManager::kNotShowSplashAdKey, "1");
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each read finds the music switched on and the splash still running, so each could leave a start
// waiting. Only one play may come out of the two.
TEST_F(MusicSwitches, TwoReadsDuringTheSplashStartTheMusicOnce) {
  music->InitMusciLocal();
  music->InitMusic();
  app->StepSeconds(1, kDt);
  EndSplash();
  app->StepSeconds(0.5f, kDt);
  EXPECT_EQ(Plays("bg"), 1);
  EXPECT_TRUE(music->bgSource->IsPlaying());
}

// The switch has to be respected when the wait ends, not just when it begins: the read asks for
// music, the toggle turns it off a second later, and the end of the splash must then start
// nothing.
TEST_F(MusicSwitches, MusicSwitchedOffDuringTheSplashStaysOffWhenItEnds) {
  music->InitMusciLocal();
  app->StepSeconds(1, kDt);
  music->SetBGMSwitch();
  EndSplash();
  app->StepSeconds(1, kDt);
  EXPECT_EQ(Plays("bg"), 0);
  EXPECT_FALSE(music->bgIsplaying);
}

// SetBGMSwitch takes no value but flips the current one, so the first call goes from 1 to 0 and
// the second back to 1. Each flip must reach the source, both records and the reported property
// together, or a later read of either record would bring back the old state.
TEST_F(MusicSwitches, SwitchingMusicOffPausesItAndOnStartsItAgain) {
  EndSplash();
  music->InitMusciLocal();
  ASSERT_FLOAT_EQ(MusicGain(), 1.f);

  music->SetBGMSwitch();
  EXPECT_FALSE(music->shouldPlayBg);
  EXPECT_FALSE(music->bgIsplaying);
  EXPECT_TRUE(music->bgSource->IsPaused());
  EXPECT_FLOAT_EQ(music->bgSource->volume, 0.f);
  EXPECT_FLOAT_EQ(MusicGain(), 0.f);
  EXPECT_EQ(record->musicState, 0);
  EXPECT_EQ(legacy->musicState.get(), 0);
  // The legacy record has to be marked as changed along with its new value.
  EXPECT_TRUE(legacy->needsave);
  EXPECT_EQ(LastProperty("music_state"), 0);

  music->SetBGMSwitch();
  EXPECT_TRUE(music->bgIsplaying);
  EXPECT_TRUE(music->bgSource->IsPlaying());
  EXPECT_FLOAT_EQ(music->bgSource->volume, 1.f);
  EXPECT_FLOAT_EQ(MusicGain(), 1.f);
  EXPECT_EQ(record->musicState, 1);
  EXPECT_EQ(legacy->musicState.get(), 1);
  EXPECT_EQ(LastProperty("music_state"), 1);
  // Effects are untouched by the music switch.
  music->OnPlayUIClick();
  EXPECT_EQ(Plays("uiClick"), 1);
}

// The counterpart for effects: the flip goes to both records and to sound_state, while the music
// source keeps playing. The count is 0 after the first round and 3 after the second, so effects
// refused while off are not played later.
TEST_F(MusicSwitches, SwitchingEffectsOffSilencesEveryEffectButNotTheMusic) {
  EndSplash();
  music->InitMusciLocal();
  music->SetEffectSwitch();
  PlayAllEffects();
  EXPECT_EQ(EffectPlays(), 0);
  EXPECT_TRUE(music->bgSource->IsPlaying());
  EXPECT_FLOAT_EQ(music->effectSource->volume, 0.f);
  EXPECT_EQ(record->soundState, 0);
  EXPECT_EQ(legacy->soundState.get(), 0);
  EXPECT_EQ(LastProperty("sound_state"), 0);

  music->SetEffectSwitch();
  PlayAllEffects();
  EXPECT_EQ(EffectPlays(), 3);
  EXPECT_FLOAT_EQ(music->effectSource->volume, 1.f);
  EXPECT_EQ(record->soundState, 1);
  EXPECT_EQ(legacy->soundState.get(), 1);
  EXPECT_EQ(LastProperty("sound_state"), 1);
}

}  // namespace
}  // namespace audio_test
