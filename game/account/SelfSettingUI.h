// The settings and profile panel: the WeChat nickname, number and avatar, the music, sound and
// vibration switches, and sign-out. Opened from the level select; reached through Instance.
#pragma once

#include <cstdint>
#include <string>

#include "game/app/UIPanel.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class SelfSettingUI : public UIPanel<SelfSettingUI> {
 public:
  SelfSettingUI() : UIPanel<SelfSettingUI>("settingUI") {}

  // Avatar downloads larger than this are dropped.
  static constexpr size_t kMaxAvatarBytes = 2 * 1024 * 1024;
  static constexpr double kAvatarTimeoutSeconds = 15;
  static constexpr const char* kNotSignedIn = "当前设备暂未登录微信!";

  // One switch: the objects shown while on and while off, and its picture.
  struct Switch {
    engine::ui::Button* button = nullptr;
    engine::Object* onObj = nullptr;
    engine::Object* offObj = nullptr;
    engine::ui::Image* picture = nullptr;
    bool isOn = false;
  };

  // Elements of the layout (null when the panel runs without one).
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* signOutBtn = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Text* idText = nullptr;
  engine::ui::Image* avatarImg = nullptr;
  Switch music, sound, vibrator;

  bool inited = false;
  // The avatar picture of avatarUrl is on screen.
  bool hasLoadAvatar = false;
  // The lines shown.
  std::string nameLine, idLine;

  void Awake() override;
  void OnDestroy() override;

  // Opens the panel.
  void InitSettingUI();
  void OnClickClose();
  void OnClickMusic();
  void OnClickSound();
  void OnClickVibrator();
  void OnClickSignOut();

  // An avatar download is under way.
  bool AvatarLoading() const { return avatarRequest_ != 0; }

 private:
  void RefreshSwitches();
  void DrawSwitch(Switch& s, bool on);
  void LoadAvatar();
  void OnAvatarBytes(const std::string& url, const std::string& bytes);
  void Close();

  uint64_t avatarRequest_ = 0;
  std::string avatarShownUrl_;
};
