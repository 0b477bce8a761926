// The task panel ("taskUI"): two tabs, the five daily goals that start afresh every day and the
// five achievements with their ladders of targets. A reached goal is claimed for a red packet of
// type Task or Achieve; the claim counts once the reward step reports that packet granted.
// Reached through Instance.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "game/app/UIPanel.h"
#include "game/tasks/TaskRecords.h"

class AchieveOne;
class TaskOne;
namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

class TaskUI : public UIPanel<TaskUI> {
 public:
  TaskUI() : UIPanel<TaskUI>("taskUI") {}

  // Seconds after opening until the corner close button appears.
  static constexpr float kCloseButtonDelay = 3;
  // Gap between two rows of a list.
  static constexpr float kRowSpacing = 20;
  // The start value of a stored claim list.
  static constexpr const char* kNoClaims = "0,0,0,0,0,0";
  // Pictures of the selected and the other tab.
  static constexpr const char* kTabOn = "tab_on";
  static constexpr const char* kTabOff = "tab_off";

  // The goal lists as the resources give them.
  std::vector<TaskItem> taskItems;
  std::vector<AchieveItem> achieveItems;
  // One entry per daily goal (1: claimed today) and per achievement (ladder steps claimed), by
  // goal number.
  std::vector<int32_t> taskRecievedList;
  std::vector<int32_t> achieveRecievedList;
  // The rows, created once from the lists, and the row whose claim is under way.
  std::vector<TaskOne*> taskOnes;
  std::vector<AchieveOne*> achieveOnes;
  TaskOne* taskOne = nullptr;
  AchieveOne* achieveOne = nullptr;
  // A row of the tab can be claimed now; the tab's dot shows it.
  bool hasTaskCanReceive = false;
  bool hasAchieveCanReceive = false;
  // The achievement tab is the one shown.
  bool achieveTabShown = false;
  bool inited = false;

  // Elements of the layout (null when the panel runs without one).
  engine::Object* taskTip = nullptr;
  engine::Object* achieveTip = nullptr;
  engine::ui::Button* dailyBtn = nullptr;
  engine::ui::Button* achieveBtn = nullptr;
  engine::ui::Image* dailyBtnImg = nullptr;
  engine::ui::Image* achieveBtnImg = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* bottomCloseBtn = nullptr;
  // The two lists; each holds its (hidden) row template.
  engine::Object* taskList = nullptr;
  engine::Object* achieveList = nullptr;
  engine::Object* taskOneTemplate = nullptr;
  engine::Object* achieveOneTemplate = nullptr;

  void Awake() override;

  // Read the "Task" and "Achieve" resources and the player's claim lists, and make the rows.
  void InitTaskJson();
  void InitAchieveJson();
  // Opens the panel on the daily tab.
  void InitTaskUI();
  // Recomputes both dots (and redraws the rows while the panel is open).
  void CheckState();
  void CheckTask();
  void CheckAchieve();
  // The reward step granted the packet of the claim under way.
  void OnReceivedTask();
  void OnReceivedAchieve();
  // The claimed achievement steps as stored: the entries joined by ",".
  std::string GetUserAchieveRecievedList() const;
  // Redraws the rows of both tabs.
  void RefreshRows();

  // A stored claim list read as its entries; a text that is not a comma-separated list of
  // whole numbers of at least 0 is none.
  static std::optional<std::vector<int32_t>> ParseClaimList(const std::string& text);

  // Button handlers.
  void OnClickDailyTab();
  void OnClickAchieveTab();
  void OnClickClose();
  void OnClickTaskGet(TaskOne& row);
  void OnClickTaskGoto(TaskOne& row);
  void OnClickAchieveGet(AchieveOne& row);
  void OnClickAchieveGoto(AchieveOne& row);

 private:
  void WireButtons();
  // Shows a tab: its rows, its picture, its place; the achievement tab registers the panel.
  void SelectTab(bool achieve);
  void ClosePanel();
  engine::Object* NewRow(engine::Object* rowTemplate, const nlohmann::json* layout,
                         const std::string& name, size_t index);
  static void SizeList(engine::Object* rowTemplate, size_t rows);
  bool ClaimedToday(int32_t index) const;
  int32_t StepOf(int32_t index) const;
  engine::Routine RevealCloseButton();

  engine::RoutineId reveal_{};
};
