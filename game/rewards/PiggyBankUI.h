// The piggy-bank panel ("piggyUI"): the coupons held back from yesterday's packets, which can be
// taken now, or, while there are none, what today's packets have put aside, with the countdown
// to the next server day. Reached through inst.
#pragma once

#include <string>

#include "engine/Routine.h"
#include "game/app/UIPanelBase.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class PiggyBankUI : public UIPanelBase {
 public:
  PiggyBankUI() : UIPanelBase("piggyUI") {}
  static PiggyBankUI* inst;

  // Seconds after opening until the corner close button appears.
  static constexpr float kCloseButtonDelay = 2;
  // Pictures of the take button.
  static constexpr const char* kCanTake = "recieve_Y";
  static constexpr const char* kCannotTake = "recoeve_N";

  void Awake() override;

  // How the panel was opened ("manual", "auto", "achieve").
  std::string enterMode;
  bool inited = false;
  bool canRecieve = false;
  // What the panel shows (kept also without a layout): the amount, the countdown written by the
  // game screen, and the take button's picture.
  std::string amountText;
  std::string countDownText;
  std::string getBtnImg = kCannotTake;

  // Elements of the layout (null when the panel runs without one).
  engine::ui::Text* amountTextLabel = nullptr;
  engine::ui::Text* countDownTextLabel = nullptr;
  engine::ui::Text* stateText = nullptr;
  engine::ui::Text* getLabel = nullptr;
  engine::ui::Button* getButton = nullptr;
  engine::ui::Image* getBtnImage = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* bottomCloseBtn = nullptr;

  // Opens the panel from that source.
  void InitPuggyBankUI(const std::string& type);
  // Redraws the amount from the last account reply; isGetSucceed follows a take.
  void RefreshPiggBankUI(bool isGetSucceed);
  // The game screen's countdown to the next server day.
  void SetCountDown(const std::string& text);

  // Button handlers.
  void OnClickGet();
  void OnClickClose();

 private:
  void WireButtons();
  engine::Routine RevealCloseButton();

  engine::RoutineId reveal_{};
};
