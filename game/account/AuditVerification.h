// The real-name panel ("AuditVerificationUI"): the real-name form, the exit notice for minors
// outside their play time and the age-rating notice. Reached through inst. For now the views
// only register the panel; the form, its check and the buttons come with the real-name screen.
#pragma once

#include <chrono>
#include <cstdint>

#include "game/app/UIPanelBase.h"

class AuditVerification : public UIPanelBase {
 public:
  AuditVerification() : UIPanelBase("AuditVerificationUI") {}
  static AuditVerification* inst;

  void Awake() override;

  // Which view was asked for last.
  enum class View { None, RealName, ExitGame };
  View shownView = View::None;

  void ShowRealName();
  void ShowExitGame();
  // The weekday number of a local date-time: Monday 1 … Saturday 6, Sunday 7.
  static int32_t GetDayOfWeek(std::chrono::system_clock::time_point t);
};
