// The update panel ("updateUI"): when the configuration names a newer version than the app's
// (or the store check chose a store), it shows the announcement from the CDN and sends the
// player to the store or the package download. A newer major version makes the update
// mandatory: the panel then has no way to close. Reached through inst.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "game/app/UIPanelBase.h"

namespace engine {
class Object;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class UIUpdate : public UIPanelBase {
 public:
  UIUpdate() : UIPanelBase("updateUI") {}
  static UIUpdate* inst;

  // Elements of the layout (null when the panel runs without one).
  engine::ui::Text* txtDesc = nullptr;
  engine::ui::Button* btnOk = nullptr;
  engine::ui::Button* btnNo = nullptr;
  engine::ui::Button* btnClose = nullptr;
  // Ours beside the given ones: the new version's line and the note of a mandatory update.
  engine::ui::Text* txtVersion = nullptr;
  engine::Object* mandatoryTip = nullptr;

  bool inited = false;
  // The store package chosen by the ad SDK's store check; empty when none.
  std::string ttupdate;
  // The update is wanted (the configured version is newer), and it is mandatory.
  bool updateWanted = false;
  bool mandatory = false;

  void Awake() override;

  // Called by the game screen's set-up with the store check's answer.
  void InitUpdate(const std::string& ttupdate);
  // The update button: the store, or the configured download or store.
  void OnClickOk();
  // "Later" and close: the panel goes.
  void OnClickClose();

  // A version name's three parts (lenient numbers); nullopt unless it has exactly three.
  static std::optional<std::array<int32_t, 3>> VersionParts(const std::string& name);

 private:
  void Init();
  void SetClosable(bool closable);
  engine::Routine FetchAnnouncement();
};
