#include "game/account/AuditVerification.h"

#include <ctime>

#include "engine/App.h"
#include "game/app/UIMain.h"

AuditVerification* AuditVerification::inst = nullptr;

void AuditVerification::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

void AuditVerification::ShowRealName() {
  // The form's fields and its check come with the real-name screen.
  shownView = View::RealName;
  RegisterPanel();
}

void AuditVerification::ShowExitGame() {
  // The notice's quit button comes with the real-name screen.
  shownView = View::ExitGame;
  RegisterPanel();
}

int32_t AuditVerification::GetDayOfWeek(std::chrono::system_clock::time_point t) {
  static constexpr int32_t kDays[7] = {7, 1, 2, 3, 4, 5, 6};
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  return kDays[local.tm_wday % 7];
}
