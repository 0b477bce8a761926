// The red-packet panel ("packetUI"): the unopened packet of a type, opened for free the first
// time and by a rewarded video after that, and the opened page with the coupons the server
// granted. Reached through inst.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Routine.h"
#include "game/app/UIPanelBase.h"
#include "game/rewards/RedenvelopeType.h"

namespace engine {
class Object;
namespace ui {
class Button;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

class RedEnvelopeUI : public UIPanelBase {
 public:
  RedEnvelopeUI() : UIPanelBase("packetUI") {}
  static RedEnvelopeUI* inst;

  // Seconds after opening until the corner close buttons appear.
  static constexpr float kCloseButtonDelay = 2;

  void Awake() override;

  RedenvelopeType type = RedenvelopeType::None;
  // Position name of the current type.
  std::string packetType;
  bool inited = false;

  // Elements of the layout (null when the panel runs without one).
  // The unopened page: title, open button, the two close buttons.
  engine::Object* unGet_obj = nullptr;
  engine::ui::Text* title_text = nullptr;
  engine::ui::Button* getBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* bottomCloseBtn = nullptr;
  // The opened page: amount, extra-income line, the two accept buttons.
  engine::Object* get_obj = nullptr;
  engine::ui::Text* getNum_TextLabel = nullptr;
  engine::Object* buffTips = nullptr;
  engine::ui::Button* acceptBtn = nullptr;
  engine::ui::Button* gotCloseBtn = nullptr;
  // Where the amount is shown: the start of the flying coupons.
  engine::ui::RectTransform* packetGetRect = nullptr;
  // Blocks the panel while the server is asked.
  engine::Object* loadingMask = nullptr;
  // The line under the open button: free, or by video.
  engine::ui::Text* getTips = nullptr;

  // What the panel shows (kept also without a layout).
  bool getObjShown = false;
  std::string titleText;
  std::string getNum_Text;
  // The loading mask's state; the mask follows it by the next frame when written directly.
  bool loadingMaskShown = false;

  // Opens the unopened page for a packet of that type.
  void InitRedEnvelopeUI(RedenvelopeType t);
  // Shows the opened page with num coupons; None keeps the current type. originalAmount is
  // The server granted the free first packet: it is taken from now on, and the level select's
  // task and check-in buttons appear.
  void FirstPacketGranted();
  // not used.
  void ShowAcceptView(int32_t num, int32_t originalAmount, RedenvelopeType newType);
  // The position name of a type; "" outside PassLevel .. Bubble.
  static std::string GetType(RedenvelopeType t);
  // The title of the unopened packet of a type; "" for types without one.
  static std::string TitleOf(RedenvelopeType t);
  // Coupons a rewarded video of that eCPM pays, from the configuration's eCPM ranges and
  // ratios (single precision, not rounded); 0 when nothing matches. An empty or non-positive
  // eCPM, or an empty list, also clears ecpm.
  static float GetPacketNumByEcpm(std::string& ecpm);
  // Shows or hides the loading mask at once.
  void SetLoadingMask(bool shown);

  // Button handlers.
  void OnClickGet();
  void OnClickAccept();
  void OnClickClose();

 private:
  void WireButtons();
  void ClosePanel();
  void RefreshAccount();
  void ShowElement(engine::Object* obj, bool shown);
  void ShowButton(engine::ui::Button* button, bool shown);
  void PopIn(engine::Object* page);
  engine::Routine RevealCloseButtons(bool unopenedToo);

  engine::RoutineId reveal_{};
};
