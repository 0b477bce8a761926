// The piggy-bank panel ("piggyUI"): the coupons held back that can be taken from the next day
// on. Reached through inst.
#pragma once

#include <string>

#include "game/app/UIPanelBase.h"

class PiggyBankUI : public UIPanelBase {
 public:
  PiggyBankUI() : UIPanelBase("piggyUI") {}
  static PiggyBankUI* inst;

  void Awake() override;

  // How the panel was opened ("manual", "auto", "achieve").
  std::string enterMode;
  bool canRecieve = false;
  std::string amountText;
  // The countdown to the next midnight, written by the game screen.
  std::string countDownText;
  // Picture of the take button: "recieve_Y" or "recoeve_N".
  std::string getBtnImg = "recoeve_N";

  // Opens the panel ("manual", "auto", "achieve"). For now it keeps the mode and registers the
  // panel; the rest of opening comes with the piggy-bank screen.
  void InitPuggyBankUI(const std::string& type);
  // Redraws the amount from the last account reply; isGetSucceed follows a take.
  void RefreshPiggBankUI(bool isGetSucceed);
};
