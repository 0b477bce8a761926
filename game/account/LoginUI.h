// The login screen: the WeChat login views and the loading view shown while the player's data
// arrives. Reached through inst.
#pragma once

#include "engine/Component.h"

class LoginUI : public engine::Component {
 public:
  static LoginUI* inst;

  void Awake() override;
  void OnDestroy() override;

  // The loading view is shown, with or without its progress object; its bar's progress.
  bool loadingShown = false;
  bool progressObjShown = true;
  float progress = 0;
  // The start-up frame's loading routine has been asked for.
  bool loadingStarted = false;

  // Shows the loading view in place of the login views; "signin" joins the place list.
  void ShowLoading(bool shouldHideLoadingObj);
  // Starts the start-up frame's loading routine.
  void StartLoading();
};
