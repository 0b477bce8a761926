/*
 * Drives the settings panel in a scripted world: each test sets up the player record and the
 * device's legacy record, opens the panel with InitSettingUI, and then reads back widgets,
 * records, analytics calls and server requests. The records have to be filled in before the panel
 * opens, because opening is what draws the lines and switches and starts the avatar download. Taps
 * go through the widgets by name, so the button wiring is exercised as well. Downloads and saves
 * finish over later frames, so those tests step the app until the result is in.
 */
#include <gtest/gtest.h>

#include "AccountWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/MusicManager.h"
#include "support/PictureBytes.h"

namespace {

using account_test::AccountWorld;

using testing_support::PngOf;

// The sprite's name tells the two pictures apart: "avatar_default" until a download succeeds,
// "avatar" afterwards.
std::string AvatarSprite(AccountWorld& w) {
  return w.Get<engine::ui::Image>("avatarImg")->SpriteName();
}

TEST(SelfSettingUI, TheProfileLinesShowTheNicknameOrGuestAndTheNumber) {
  struct Case {
    const char* userName;
    const char* nameLine;
  };
  // An empty name gives the bare guest word, without the nickname prefix that a real name gets.
  const Case cases[] = {{"", "游客"}, {"阿花", "昵称:阿花"}};
  for (const Case& c : cases) {
    AccountWorld w;
    w.record->userName = c.userName;
    w.record->userID = "100007";
    w.setting->InitSettingUI();
    EXPECT_EQ(w.Get<engine::ui::Text>("nameText")->text, c.nameLine);
    EXPECT_EQ(w.Get<engine::ui::Text>("idText")->text, "编号:100007");
    EXPECT_TRUE(w.Shown("settingUI"));
    EXPECT_TRUE(w.Registered("settingUI"));
    EXPECT_TRUE(w.InPlaces("setting"));
    EXPECT_EQ(w.Calls("setting_click").size(), 1u);
    EXPECT_EQ(AvatarSprite(w), "avatar_default");  // no avatar address
  }
}

// Music and sound show on only when both records say on; vibration follows the player record.
TEST(SelfSettingUI, TheSwitchesShowTheStateOfBothRecords) {
  struct Case {
    int recordMusic, legacyMusic, recordSound, legacySound, vibrator;
    bool music, sound, vibrate;
  };
  // The second row has music on in the player record only and sound on in the legacy record only,
  // so a switch that read just one of the two records would fail on one of them. The third row
  // turns music off from the other side.
  const Case cases[] = {
      {1, 1, 1, 1, 1, true, true, true},
      {1, 0, 0, 1, 0, false, false, false},
      {0, 1, 1, 1, 1, false, true, true},
  };
  for (const Case& c : cases) {
    AccountWorld w;
    w.record->musicState = c.recordMusic;
    w.legacy->musicState = c.legacyMusic;
    w.record->soundState = c.recordSound;
    w.legacy->soundState = c.legacySound;
    w.record->vibratorState = c.vibrator;
    w.setting->InitSettingUI();
    const std::pair<const char*, bool> expected[] = {
        {"music", c.music}, {"sound", c.sound}, {"vibrator", c.vibrate}};
    for (auto [key, on] : expected) {
      const std::string k = key;
      EXPECT_EQ(w.Shown(k + "On"), on) << k;
      EXPECT_EQ(w.Shown(k + "Off"), !on) << k;
      EXPECT_EQ(w.Get<engine::ui::Image>(k + "Switch")->SpriteName(),
                on ? "switch_on" : "switch_off")
          << k;
    }
  }
}

TEST(SelfSettingUI, TheVibrationSwitchFlipsSavesAndReports) {
  AccountWorld w;
  w.record->vibratorState = 1;
  w.setting->InitSettingUI();
  w.app.Step(1.f / 60);
  w.Tap("vibratorBtn");
  EXPECT_EQ(w.record->vibratorState, 0);
  EXPECT_FALSE(w.Shown("vibratorOn"));
  w.Tap("vibratorBtn");
  EXPECT_EQ(w.record->vibratorState, 1);
  EXPECT_TRUE(w.Shown("vibratorOn"));
  // The reported value is the state after the flip: starting from 1, the first tap reports 0 and
  // the second reports 1.
  EXPECT_EQ(w.Reported("vibrator_state"), (std::vector<nlohmann::json>{0, 1}));
  EXPECT_TRUE(w.StepUntil([&] { return !w.server->Requests("/user/content/update").empty(); }));
}

TEST(SelfSettingUI, CloseHidesUnregistersAndLeavesTheSettingPlace) {
  AccountWorld w;
  // A place already in the list shows that closing removes only the entry the panel added and
  // keeps what was there before.
  w.main->endPos = {"level_select"};
  w.setting->InitSettingUI();
  w.app.Step(1.f / 60);
  w.Tap("settingUI/closeBtn");
  EXPECT_FALSE(w.Shown("settingUI"));
  EXPECT_FALSE(w.Registered("settingUI"));
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"level_select"}));
  EXPECT_EQ(w.Calls("setting_close").size(), 1u);
}

// Unlike the next test, this one leaves userOpenID unset, and that is what makes the device count
// as never signed in. The id, token and key are filled in so that a sign-out that cleared them
// anyway would show.
TEST(SelfSettingUI, SigningOutOnADeviceThatNeverSignedInShowsTheTipAndChangesNothing) {
  AccountWorld w;
  w.legacy->cid = 100007;
  w.legacy->authorizationToken = std::string("token");
  w.legacy->tttk = std::string("key");
  w.main->endPos = {"level_select", "setting"};
  w.setting->InitSettingUI();
  w.app.Step(1.f / 60);
  w.Tap("signOutBtn");
  EXPECT_TRUE(w.tips->visible);
  EXPECT_EQ(w.tips->contentText, "当前设备暂未登录微信!");
  EXPECT_EQ(w.legacy->cid.get(), 100007);
  EXPECT_EQ(w.legacy->authorizationToken.get(), "token");
  EXPECT_EQ(w.legacy->tttk.get(), "key");
  EXPECT_TRUE(w.Shown("settingUI"));
  // The two places set above plus one added since; a sign-out that goes through empties this list
  // instead.
  EXPECT_EQ(w.main->endPos.size(), 3u);
}

TEST(SelfSettingUI, SigningOutClearsTheDevicesAccount) {
  AccountWorld w;
  w.legacy->cid = 100007;
  w.legacy->userOpenID = std::string("o-1");
  w.legacy->authorizationToken = std::string("token");
  w.legacy->tttk = std::string("key");
  w.setting->InitSettingUI();
  w.app.Step(1.f / 60);
  w.Tap("signOutBtn");
  EXPECT_FALSE(w.tips->visible);
  EXPECT_EQ(w.legacy->cid.get(), 0);
  EXPECT_EQ(w.legacy->userOpenID.get(), "");
  EXPECT_EQ(w.legacy->authorizationToken.get(), "");
  EXPECT_EQ(w.legacy->tttk.get(), "");
  EXPECT_TRUE(w.main->endPos.empty());
  EXPECT_FALSE(w.Shown("settingUI"));
  EXPECT_FALSE(w.Registered("settingUI"));
}

// A download that fails (an error status, a picture that is not one, one too large) leaves
// the default avatar and is tried again at the next opening; a good one is kept.
TEST(SelfSettingUI, AFailedAvatarDownloadLeavesTheDefaultAndIsRetriedNextTime) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // The broken PNG is the eight signature bytes followed by filler, so it passes for a PNG by its
  // start and fails only when decoded. The oversized one is padded with kMaxAvatarBytes zeros on
  // top of a whole picture, which puts it over the limit by the size of that picture.
  const Case failures[] = {
      {"server error", 500, ""},
      {"not a picture", 200, "<html>oops</html>"},
      {"broken PNG", 200, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x')},
      // A good picture that would decode, were it not over the size limit.
      {"too large", 200, PngOf(8, 8, 1, 2, 3) + std::string(SelfSettingUI::kMaxAvatarBytes, '\0')},
  };
  for (const Case& c : failures) {
    AccountWorld w;
    w.record->avatarUrl = w.server->Url("/avatar/1.png");
    w.server->Raw("/avatar/1.png", c.status, c.body);
    w.setting->InitSettingUI();
    // Loading has to end on failure too; otherwise this wait runs out and the next opening could
    // not be told apart from a download still going on.
    ASSERT_TRUE(w.StepUntil([&] { return !w.setting->AvatarLoading(); })) << c.name;
    EXPECT_FALSE(w.setting->hasLoadAvatar) << c.name;
    EXPECT_EQ(AvatarSprite(w), "avatar_default") << c.name;
    w.setting->OnClickClose();

    // The same address now answers with a good picture, so only a new request at the next opening
    // can change the avatar.
    w.server->Raw("/avatar/1.png", 200, PngOf(64, 48, 40, 160, 220));
    w.setting->InitSettingUI();
    ASSERT_TRUE(w.StepUntil([&] { return !w.setting->AvatarLoading(); })) << c.name;
    EXPECT_TRUE(w.setting->hasLoadAvatar) << c.name;
    EXPECT_EQ(AvatarSprite(w), "avatar") << c.name;
    // The width of 64 comes from the picture served, which shows that the downloaded pixels are in
    // use and not just a renamed default.
    EXPECT_EQ(w.Get<engine::ui::Image>("avatarImg")->GetSprite()->w, 64) << c.name;
    // Loaded once: the next opening asks for nothing.
    w.setting->OnClickClose();
    w.setting->InitSettingUI();
    EXPECT_FALSE(w.setting->AvatarLoading()) << c.name;
    // One failed request and one good one. The third opening adds none, and a failure is not
    // repeated within the same opening, not even after a 500.
    EXPECT_EQ(w.server->Requests("/avatar/1.png").size(), 2u) << c.name;
  }
}

TEST(SelfSettingUI, AnAvatarAddressThatIsNotAWebAddressIsNotFetched) {
  AccountWorld w;
  w.record->avatarUrl = "file:///etc/passwd";
  w.setting->InitSettingUI();
  // Checked right after opening with no frame in between: the address is turned down before any
  // download starts.
  EXPECT_FALSE(w.setting->AvatarLoading());
  EXPECT_EQ(AvatarSprite(w), "avatar_default");
}

}  // namespace

namespace {

// The music and sound switches go through the audio part, which changes both records; the
// switch is redrawn from them.
TEST(SelfSettingUI, TheMusicAndSoundSwitchesToggleTheAudioAndRedraw) {
  AccountWorld w;
  auto& music = w.app.Find("gameRoot")->AddComponent<MusicManager>();
  // The panel's music and sound buttons reach the audio part through gameRoot, so it has to be set
  // here before the first tap.
  gameRoot::inst->musicManager = &music;
  w.app.Step(1.f / 60);
  w.setting->InitSettingUI();
  w.app.Step(1.f / 60);
  // Both switches start on without any state being set here, so each first tap below turns one
  // off.
  ASSERT_TRUE(w.Shown("musicOn"));
  ASSERT_TRUE(w.Shown("soundOn"));
  w.Tap("musicBtn");
  EXPECT_EQ(w.record->musicState, 0);
  EXPECT_EQ(w.legacy->musicState.get(), 0);
  EXPECT_TRUE(w.Shown("musicOff"));
  // Turning the music off must leave the sound switch alone.
  EXPECT_TRUE(w.Shown("soundOn"));
  w.Tap("soundBtn");
  EXPECT_EQ(w.record->soundState, 0);
  EXPECT_TRUE(w.Shown("soundOff"));
  w.Tap("musicBtn");
  EXPECT_TRUE(w.Shown("musicOn"));
  EXPECT_EQ(w.legacy->musicState.get(), 1);
}

}  // namespace
