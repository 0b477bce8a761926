// One withdrawal tier of the wallet: its amount and cost, how far the balance has come towards
// it, how many withdrawals are left today, and its button (the wallet handles the press).
#pragma once

#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "engine/ui/UiBehaviour.h"
#include "game/server/AccountRecords.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class AmountItem : public engine::ui::UiBehaviour {
 public:
  WithdrawRecords record;
  // The balance reaches the tier; withdrawals are left.
  bool isEnough = false;
  bool hasTimes = true;
  // What the item shows (kept also without a layout): "0.3元", "消耗3000红包券", "剩余1次" (with
  // whether its badge shows) and "50.00%" of the bar filled to progress (0 .. 1).
  std::string amountText;
  std::string needConsumeCoinsNumText;
  std::string conditionText;
  bool conditionShown = false;
  std::string progressText;
  float progress = 0;
  // Picture and state of the withdraw button: "canGet" or "canotGet".
  std::string withdrawImg = "canGet";
  bool withdrawBtnInteractable = true;

  // Elements of the item (null when it runs without a layout).
  engine::ui::Text* amountTextLabel = nullptr;
  engine::ui::Text* needConsumeCoinsNumTextLabel = nullptr;
  engine::ui::Text* conditionTextLabel = nullptr;
  engine::ui::Text* progressTextLabel = nullptr;
  engine::Object* conditionIcon = nullptr;
  engine::ui::Image* curProg = nullptr;
  engine::ui::Button* withdrawBtn = nullptr;
  // The card's picture (a child of the button, so a disabled tier shows its own grey).
  engine::ui::Image* withdrawImgImage = nullptr;

  void Awake() override;

  // Shows a tier: its amount, cost and limit, its progress, and asks for its times left.
  void InitItem(const WithdrawRecords& tier);
  // Redraws the bar from the player's cash available.
  void RefreshProgress();
  // Asks the server how many withdrawals of the tier are left today.
  void RequestWithdrawTimes();
  // The tier's remaining withdrawals of today from the server.
  void RefreshWithdrawTimes(int32_t times);

  // The texts of a tier: "0.3元" / "1元", and "消耗3000红包券".
  static std::string AmountTextOf(float withdrawAmount);
  static std::string CostTextOf(float withdrawAmount);

 private:
  void ShowCondition(bool shown, const std::string& text);
  void ShowButtonState();

  engine::Color amountColour_{};
  engine::ui::Image* badge_ = nullptr;
};
