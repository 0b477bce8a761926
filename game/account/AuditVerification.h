// The real-name panel ("AuditVerificationUI") of the play-time rules for minors, with three
// views: the real-name form (name and identity-card number, checked by the anti-addiction
// service), the exit notice for minors outside their play time, and the age-rating notice.
// Reached through inst. What the player types is sent to the service only: never logged, stored
// or reported.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Routine.h"
#include "game/app/UIPanelBase.h"

namespace engine {
class Object;
namespace ui {
class Button;
class InputField;
}  // namespace ui
}  // namespace engine

class AuditVerification : public UIPanelBase {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  AuditVerification() : UIPanelBase("AuditVerificationUI") {}
  static AuditVerification* inst;

  // The anti-addiction service's path, below its base address (the setting antiAddictionUrl).
  static constexpr const char* kCheckPath = "/anti/identity/check";
  static constexpr const char* kSuccessHint = "验证成功!";
  // Shown when the service gave no usable answer at all (its message is empty).
  static constexpr const char* kNoAnswerHint = "网络异常,请稍后重试";

  // Elements of the layout (null when the panel runs without one).
  engine::ui::InputField* nameInput = nullptr;
  engine::ui::InputField* cardInput = nullptr;
  engine::ui::Button* bindBtn = nullptr;
  engine::ui::Button* confimBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::Object* realNameObj = nullptr;
  engine::Object* exitGameObj = nullptr;
  engine::Object* age_AppApproproateTipsObj = nullptr;

  bool inited = false;
  // A check is out: the form sends no second one until it is answered.
  bool submitting = false;

  // The view shown last.
  enum class View { None, RealName, ExitGame, AgeAppropriateTips };
  View shownView = View::None;

  void Awake() override;

  // Each shows the panel with exactly one view and registers it.
  void ShowRealName();
  void ShowExitGame();
  void ShowAgeAppropriateTips();

  // The form's submit: the typed name and number go to the service.
  void OnClickBind();
  // The exit notice's button: the app quits.
  void OnClickConfirm();
  // Hides the panel, whatever view it shows.
  void OnClickClose();
  // The service's answer (the request layer's reply callback).
  void OnCheckReply(int32_t state, const std::string& msg, const nlohmann::json& records);

  // The weekday number of a local date-time: Monday 1 … Saturday 6, Sunday 7.
  static int32_t GetDayOfWeek(DateTime t);
  // Minors play on Fridays, Saturdays and Sundays from 20:00 to 21:00.
  static bool IsPlayTime(DateTime t);
  // Whether a player of that age may play at that time: adults (older than 18) always.
  static bool MayPlay(int32_t age, DateTime t);
  // The signed request body for a name and number as typed.
  static std::string CheckRequestBody(const std::string& key, const std::string& packageName,
                                      const std::string& name, const std::string& cardNo,
                                      const std::string& distinctId);

 private:
  void Init();
  void Show(View view);
  engine::Routine Submit(std::string body);
};
