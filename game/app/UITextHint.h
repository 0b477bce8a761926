// The hint toast: a message that fades in (0.3 s), stays 2 s and fades out (0.3 s) by itself.
// A new hint while one shows replaces the text and, once fully shown, restarts the 2 s.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/app/UIPanelBase.h"

namespace engine::ui {
class CanvasGroup;
class Text;
}  // namespace engine::ui

class UITextHint : public UIPanelBase {
 public:
  static UITextHint* inst;

  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kShowSeconds = 2.f;

  // Elements of the layout (null when the toast runs without one).
  engine::ui::CanvasGroup* cvsGroup = nullptr;
  engine::Object* topHint = nullptr;
  engine::Object* centerHint = nullptr;
  engine::ui::Text* topTxtLabel = nullptr;
  engine::ui::Text* centerTxtLabel = nullptr;

  // The message of both display areas.
  std::string topTxt, centerTxt;
  // 0 hidden, 1 fading in, 2 showing, 3 fading out.
  int32_t tipState = 0;

  void Awake() override;

  // Shows txt (or replaces the text of the toast on screen).
  static void ShowHint(const std::string& txt);
  // Starts the fade-out.
  void CloseTip();
  // Hides the toast at once.
  void CloseEnd();

  // The toast's opacity (its group's, or a stand-in value without a layout).
  float Alpha() const;
  void SetAlpha(float a);

 private:
  void Show(const std::string& txt);
  void KillFade();
  void ScheduleClose();
  engine::Routine CloseLater();

  engine::TweenPtr fade_;
  engine::RoutineId closeRoutine_{};
  bool closeScheduled_ = false;
  float alpha_ = 0;
};
