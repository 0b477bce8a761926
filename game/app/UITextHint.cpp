/*
 * Runs the hint toast as a small state machine in tipState: a tween fades it in, a routine waits,
 * and a second tween fades it out and deactivates the object. ShowHint passes the text to the
 * registered toast, or logs a warning when there is none. The tween in fade_ and the pending close
 * routine are the shared state, so a change of state first kills the running fade, and a
 * rescheduled close stops the earlier one.
 */
#include "game/app/UITextHint.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

UITextHint* UITextHint::inst = nullptr;

void UITextHint::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  cvsGroup = GetObject().GetComponent<engine::ui::CanvasGroup>();
  if (!cvsGroup) cvsGroup = Find<engine::ui::CanvasGroup>("cvsGroup");
  topHint = FindObject("topHint");
  centerHint = FindObject("centerHint");
  topTxtLabel = Find<engine::ui::Text>("topTxt");
  centerTxtLabel = Find<engine::ui::Text>("centerTxt");
}

float UITextHint::Alpha() const {
  return cvsGroup ? cvsGroup->alpha : alpha_;
}

void UITextHint::SetAlpha(float a) {
  // Kept beside the group's own alpha, so that the fades still have a value to read back when the
  // layout has no CanvasGroup.
  alpha_ = a;
  if (cvsGroup) cvsGroup->alpha = a;
}

void UITextHint::ShowHint(const std::string& txt) {
  if (!inst) {
    spdlog::warn("hint toast missing for: {}", txt);
    return;
  }
  inst->Show(txt);
}

void UITextHint::KillFade() {
  if (fade_) fade_->Kill(false);
  fade_.reset();
}

engine::Routine UITextHint::CloseLater() {
  co_await engine::WaitSeconds(kShowSeconds);
  // Cleared before the fade-out starts: the wait is over, so a hint arriving during the fade must
  // not try to stop this routine.
  closeScheduled_ = false;
  CloseTip();
}

void UITextHint::ScheduleClose() {
  // Without the stop, a hint arriving 1.5 s into the display would be closed by the old wait after
  // 0.5 s instead of its own 2 s.
  if (closeScheduled_) StopRoutine(closeRoutine_);
  closeScheduled_ = true;
  closeRoutine_ = StartRoutine(CloseLater());
}

void UITextHint::Show(const std::string& txt) {
  topTxt = centerTxt = txt;
  if (topTxtLabel) topTxtLabel->text = txt;
  if (centerTxtLabel) centerTxtLabel->text = txt;
  // In front of every other part of the interface.
  engine::Object& self = GetObject();
  self.SetAsLastSibling();

  if (tipState == 0) {
    tipState = 1;
    self.SetActive(true);
    KillFade();
    SetAlpha(0);
    fade_ = engine::tw::Float(
        &self, [this] { return Alpha(); }, [this](float a) { SetAlpha(a); }, 1, kFadeSeconds);
    fade_->SetEase(engine::Ease::Linear).OnComplete([this] {
      fade_.reset();
      tipState = 2;
      ScheduleClose();
    });
  } else if (tipState == 2 || tipState == 3) {
    // Back to full view and 2 s more from now.
    KillFade();
    SetAlpha(1);
    tipState = 2;
    ScheduleClose();
  }
  // Still fading in: only the text changes.
}

void UITextHint::CloseTip() {
  // Set before the fade, so that Show called meanwhile brings the toast back to full view; killing
  // the tween there also keeps its completion from hiding the new text.
  tipState = 3;
  KillFade();
  fade_ = engine::tw::Float(
      &GetObject(), [this] { return Alpha(); }, [this](float a) { SetAlpha(a); }, 0, kFadeSeconds);
  fade_->SetEase(engine::Ease::Linear).OnComplete([this] {
    fade_.reset();
    tipState = 0;
    GetObject().SetActive(false);
  });
}

void UITextHint::CloseEnd() {
  KillFade();
  if (closeScheduled_) StopRoutine(closeRoutine_);
  closeScheduled_ = false;
  SetAlpha(0);
  tipState = 0;
  GetObject().SetActive(false);
}
