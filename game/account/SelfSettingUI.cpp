/*
 * Runs the settings page: the music, sound and vibration switches, the player's name, number and
 * avatar, and signing out. InitSettingUI opens it, attaching the listeners on the first call, then
 * redrawing everything from the stored records and registering the panel; both ways of closing
 * unregister it. A tap on a switch changes the stored state first and draws the switch from that
 * state afterwards. The avatar arrives later from a download, so its reply is compared with the
 * current record before the picture is shown.
 */
#include "game/account/SelfSettingUI.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/App.h"
#include "engine/ImageDecoder.h"
#include "engine/LinkOpener.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/NativeAdRoom.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"

namespace {

void ShowNative() {
  if (CVemora::instance) CVemora::instance->ShowNativeAd();
}

// Null until gameRoot exists, so callers check the result.
MusicManager* Music() {
  return gameRoot::inst ? gameRoot::inst->musicManager : nullptr;
}

// A one-picture atlas for a decoded image, so the image element can draw it.
std::shared_ptr<engine::ui::SpriteAtlas> AtlasOf(const engine::DecodedImage& image) {
  // The single sprite covers the whole picture, from 0,0 to its full width and height, without
  // borders. Its name "avatar" is the one OnAvatarBytes looks up, so the two must change together.
  nlohmann::json manifest = {{"image", "avatar.png"},
                             {"filter", "bilinear"},
                             {"sprites",
                              {{"avatar",
                                {{"x", 0},
                                 {"y", 0},
                                 {"w", image.width},
                                 {"h", image.height},
                                 {"border", {0, 0, 0, 0}}}}}}};
  std::string error;
  auto atlas = engine::ui::SpriteAtlas::Parse(manifest.dump(), image.png, &error);
  if (!atlas) spdlog::warn("avatar picture refused: {}", error);
  return atlas;
}

}  // namespace

void SelfSettingUI::Awake() {
  UIPanel::Awake();
  closeBtn = Find<engine::ui::Button>("closeBtn");
  signOutBtn = Find<engine::ui::Button>("signOutBtn");
  nameText = Find<engine::ui::Text>("nameText");
  idText = Find<engine::ui::Text>("idText");
  avatarImg = Find<engine::ui::Image>("avatarImg");
  // The native ad shows below the page.
  NativeAdRoom::Keep(FindObject("panel"));
  const std::pair<Switch*, std::string> switches[] = {
      {&music, "music"}, {&sound, "sound"}, {&vibrator, "vibrator"}};
  // The elements of a switch share a name stem: "music" leads to musicBtn, musicOn, musicOff and
  // musicSwitch. The table holds pointers, so the loop fills the panel's own members and not
  // copies.
  for (auto& [s, name] : switches) {
    s->button = Find<engine::ui::Button>(name + "Btn");
    s->onObj = FindObject(name + "On");
    s->offObj = FindObject(name + "Off");
    s->picture = Find<engine::ui::Image>(name + "Switch");
  }
}

void SelfSettingUI::OnDestroy() {
  // The reply callback captures this panel, so a download still under way must be cancelled before
  // the panel goes; otherwise its reply would run on a destroyed object.
  if (avatarRequest_) GetApp().Http().Cancel(avatarRequest_);
  avatarRequest_ = 0;
  UIPanel::OnDestroy();
}

void SelfSettingUI::InitSettingUI() {
  if (!inited) {
    inited = true;
    if (closeBtn) closeBtn->onClick.AddListener([this] { OnClickClose(); });
    if (music.button) music.button->onClick.AddListener([this] { OnClickMusic(); });
    if (sound.button) sound.button->onClick.AddListener([this] { OnClickSound(); });
    if (vibrator.button) vibrator.button->onClick.AddListener([this] { OnClickVibrator(); });
    if (signOutBtn) signOutBtn->onClick.AddListener([this] { OnClickSignOut(); });
  }
  GetObject().SetActive(true);
  RefreshSwitches();

  UserDataStorage* record = UserDataStorage::inst;
  // Without a record the name is empty, which gives the guest line, and the number line holds just
  // its label.
  const std::string userName = record ? record->userName : "";
  nameLine = userName.empty() ? "游客" : "昵称:" + userName;
  idLine = "编号:" + (record ? record->userID : std::string());
  if (nameText) nameText->text = nameLine;
  if (idText) idText->text = idLine;
  LoadAvatar();

  if (CAnalytics::inst) CAnalytics::inst->OnSettingClick();
  // OnClickClose takes this place off again; a sign-out clears the whole list instead.
  if (UIMain::inst) UIMain::inst->endPos.push_back("setting");
  ShowNative();
  RegisterPanel();
}

void SelfSettingUI::DrawSwitch(Switch& s, bool on) {
  // The state is kept even when the layout has no elements to draw it with.
  s.isOn = on;
  if (s.onObj) s.onObj->SetActive(on);
  if (s.offObj) s.offObj->SetActive(!on);
  if (s.picture) s.picture->SetSprite(on ? "switch_on" : "switch_off");
}

void SelfSettingUI::RefreshSwitches() {
  UserDataStorage* record = UserDataStorage::inst;
  UserData* legacy = UserData::inst;
  // Music and sound count as on only when both records say 1: a 1 here with a 0 in UserData draws
  // the switch off. Without UserData the storage record decides alone, and without that record
  // everything is off.
  const bool musicOn =
      record && record->musicState == 1 && (!legacy || legacy->musicState.get() == 1);
  const bool soundOn =
      record && record->soundState == 1 && (!legacy || legacy->soundState.get() == 1);
  DrawSwitch(music, musicOn);
  DrawSwitch(sound, soundOn);
  DrawSwitch(vibrator, record && record->vibratorState == 1);
}

void SelfSettingUI::OnClickMusic() {
  if (MusicManager* m = Music()) m->SetBGMSwitch();
  UserDataStorage* record = UserDataStorage::inst;
  DrawSwitch(music, record && record->musicState == 1);
  MusicManager::PlayUIClick();
}

void SelfSettingUI::OnClickSound() {
  if (MusicManager* m = Music()) m->SetEffectSwitch();
  UserDataStorage* record = UserDataStorage::inst;
  UserData* legacy = UserData::inst;
  // Read back after the manager's call instead of flipping isOn, by the same rule over both
  // records as in RefreshSwitches.
  DrawSwitch(sound,
             record && record->soundState == 1 && (!legacy || legacy->soundState.get() == 1));
  MusicManager::PlayUIClick();
}

void SelfSettingUI::OnClickVibrator() {
  if (UserDataStorage* record = UserDataStorage::inst) {
    // Anything other than 1 counts as off, so 0 and 2 both become 1, and 1 becomes 0. The save,
    // the report and the drawing below all use the new value.
    record->vibratorState = record->vibratorState != 1 ? 1 : 0;
    record->SaveUserContentsToNetwork();
    if (CAnalytics::inst) CAnalytics::inst->OnVibratorStateChange(record->vibratorState);
    DrawSwitch(vibrator, record->vibratorState == 1);
  }
  MusicManager::PlayUIClick();
}

// The closing half of a sign-out. Unlike OnClickClose it reports nothing, plays no click and
// leaves the place list alone, because OnClickSignOut has already played the click and emptied the
// list.
void SelfSettingUI::Close() {
  GetObject().SetActive(false);
  CVemora::HideShownNative();
  // The game goes on after a sign-out, so the hidden panel must not keep the board from
  // taking swipes.
  UnregisterPanel();
}

void SelfSettingUI::OnClickClose() {
  GetObject().SetActive(false);
  if (CAnalytics::inst) CAnalytics::inst->OnSettingClose();
  UIMain::RemovePlace("setting");
  CVemora::HideShownNative();
  MusicManager::PlayUIClick();
  UnregisterPanel();
}

void SelfSettingUI::OnClickSignOut() {
  MusicManager::PlayUIClick();
  UserData* legacy = UserData::inst;
  // An empty open id means nobody is signed in: the tip is shown, nothing is cleared and the page
  // stays open.
  if (!legacy || legacy->userOpenID.get().empty()) {
    TipsUI::ShowTips(kNotSignedIn, false);
    return;
  }
  legacy->userOpenID = std::string();
  // With an id of 0, LoginUI falls back to the full login view instead of the quick one, and the
  // next invitation code can be taken over as the id.
  legacy->cid = 0;
  legacy->tttk = std::string();
  legacy->authorizationToken = std::string();
  if (UIMain::inst) UIMain::inst->endPos.clear();
  Close();
}

// ---- the avatar ----

void SelfSettingUI::LoadAvatar() {
  UserDataStorage* record = UserDataStorage::inst;
  const std::string url = record ? record->avatarUrl : "";
  // Another account's picture is not kept for this one.
  if (hasLoadAvatar && url != avatarShownUrl_) {
    hasLoadAvatar = false;
    avatarShownUrl_.clear();
    if (avatarImg) avatarImg->SetSprite("avatar_default");
  }
  if (url.empty()) {
    if (avatarImg) avatarImg->SetSprite("avatar_default");
    return;
  }
  // A picture already shown is not fetched again, and only one download runs at a time. If the
  // account changes during it, OnAvatarBytes drops the late picture and a later opening of the
  // page can ask for the new one.
  if (hasLoadAvatar || avatarRequest_) return;
  // Only web addresses: the address comes from outside and must not reach local files.
  if (!engine::LinkOpener::IsWebAddress(url)) {
    spdlog::warn("avatar address is not a web address; the default picture stays");
    return;
  }
  engine::HttpRequest request;
  request.url = url;
  request.timeoutSeconds = kAvatarTimeoutSeconds;
  request.maxResponseBytes = kMaxAvatarBytes;
  // The address is captured by value because the record may hold another one by the time the reply
  // comes.
  avatarRequest_ =
      GetApp().Http().Send(std::move(request), [this, url](const engine::HttpResponse& r) {
        // Cleared before the result is looked at, so a failed download does not block the try made
        // at the next opening.
        avatarRequest_ = 0;
        if (!r.ok || r.status != 200) {
          spdlog::info("avatar download failed ({} {})", r.status, r.error);
          return;
        }
        OnAvatarBytes(url, r.body);
      });
}

// Decodes the picture, wraps it in an atlas and then checks the account. An early return at any of
// these steps leaves hasLoadAvatar false, so the next opening of the page downloads again.
void SelfSettingUI::OnAvatarBytes(const std::string& url, const std::string& bytes) {
  engine::ImageDecoder* decoder = engine::ImageDecoder::Current();
  if (!decoder) {
    spdlog::warn("no picture decoder; the default avatar stays");
    return;
  }
  std::string error;
  std::optional<engine::DecodedImage> image = decoder->Decode(bytes, &error);
  if (!image) {
    spdlog::info("avatar picture unreadable: {}", error);
    return;
  }
  auto atlas = AtlasOf(*image);
  if (!atlas) return;
  // A download that outlived a sign-out or a change of account is not shown.
  UserDataStorage* record = UserDataStorage::inst;
  if (!record || record->avatarUrl != url) return;
  if (avatarImg) avatarImg->SetSprite(atlas, atlas->Find("avatar"));
  // Set together with the address, and only after success: LoadAvatar compares that address with
  // the record's to notice a change of account.
  hasLoadAvatar = true;
  avatarShownUrl_ = url;
}
