// The tip popup: a message with a confirm button and an optional callback run on confirming.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

class TipsUI : public engine::Component {
 public:
  static TipsUI* inst;

  std::string contentText;
  std::function<void()> confirmCallback;
  bool visible = false;

  void Awake() override;

  // Shows txt; shouldShowAd also asks for an interstitial page ad.
  static void ShowTips(const std::string& txt, bool shouldShowAd,
                       std::function<void()> confirmCallBack = nullptr);
  void OnClickComfirm();

 private:
  void Show(const std::string& txt, bool shouldShowAd, std::function<void()> confirmCallBack);
};
