// The tip popup: a message with a confirm button and an optional callback run on confirming.
// Both of its buttons confirm. While it shows it is registered as "tipsUI", so the board
// ignores swipes.
#pragma once

#include <functional>
#include <string>

#include "game/app/UIPanelBase.h"

namespace engine {
class Object;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class TipsUI : public UIPanelBase {
 public:
  TipsUI() : UIPanelBase("tipsUI") {}
  static TipsUI* inst;

  // Elements of the layout (null when the popup runs without one).
  engine::ui::Button* comfirmBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* contentTextLabel = nullptr;
  engine::Object* locationMark = nullptr;
  engine::Object* panel = nullptr;

  // The message shown now (also written to contentTextLabel).
  std::string contentText;
  std::function<void()> confirmCallback;
  bool visible = false;
  bool inited = false;

  void Awake() override;

  // Shows txt; shouldShowAd also asks for an interstitial page ad. A call without a callback
  // keeps the one stored by an earlier call.
  static void ShowTips(const std::string& txt, bool shouldShowAd,
                       std::function<void()> confirmCallBack = nullptr);
  void OnClickComfirm();

 private:
  void Show(const std::string& txt, bool shouldShowAd, std::function<void()> confirmCallBack);
};
