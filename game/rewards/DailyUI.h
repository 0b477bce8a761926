// The daily check-in panel ("dailyUI"): a strip of fourteen day cells with the days of the
// cycle already checked in marked, and the check-in button, which opens a red packet of type
// Daily; the check-in counts once the reward step reports that packet granted. Reached through
// Instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "game/app/UIPanel.h"

class DailyOne;
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class DailyUI : public UIPanel<DailyUI> {
 public:
  DailyUI() : UIPanel<DailyUI>("dailyUI") {}

  // Days of a check-in cycle (the strip's cells).
  static constexpr int32_t kCycleDays = 14;
  // Seconds after opening until the corner close button appears.
  static constexpr float kCloseButtonDelay = 3;
  // Pictures of the check-in button.
  static constexpr const char* kHasChecked = "hasChecked";
  static constexpr const char* kNotCheck = "notCheck";

  // How the panel was opened: "manual" (a button), "task", "achieve" or "auto".
  std::string enterMode;
  bool inited = false;
  // The day cells placed in the panel, in order: the k-th is day k.
  std::vector<DailyOne*> dailyOnes;

  // Elements of the layout (null when the panel runs without one).
  engine::ui::Button* checkInBtn = nullptr;
  engine::ui::Image* checkInImg = nullptr;
  engine::ui::Text* checkInLabel = nullptr;
  engine::ui::Text* daysText = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* bottomCloseBtn = nullptr;
  // What the button shows (kept also without a layout).
  std::string checkInPicture = kNotCheck;
  bool checkInEnabled = true;

  void Awake() override;

  // Opens the panel from that source.
  void InitDailyUI(const std::string& type);
  // Records the check-in once its packet was granted.
  void RefreshDailyUI();
  // Days of the current cycle checked in: checkInDays mod 14, a full cycle counting as 14 on the
  // day it was completed and as 0 on the days after.
  static int32_t CheckedDaysOfCycle(int32_t checkInDays, bool checkedToday);

  // Button handlers.
  void OnClickCheckIn();
  void OnClickClose();

 private:
  void WireButtons();
  void MarkDays();
  void ShowButton();
  engine::Routine RevealCloseButton();

  engine::RoutineId reveal_{};
};
