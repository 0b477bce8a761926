/*
 * Runs the task panel with its daily and achievement tabs. InitTaskJson and InitAchieveJson load
 * the goal lists and stored claims and build the rows; InitTaskUI opens the panel on the daily
 * tab. A claim has two stages: the get handler opens the red envelope and remembers the row, and
 * OnReceivedTask or OnReceivedAchieve later records the claim, saves it and redraws. The two claim
 * lists are the shared state: a daily entry is a flag, an achievement entry counts claimed steps,
 * and both are indexed by the goal's `index`, not by row position.
 */
#include "game/tasks/TaskUI.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/PanelTemplate.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/RecordReader.h"
#include "game/tasks/AchieveOne.h"
#include "game/tasks/TaskOne.h"

namespace {

// These names serve as the analytics label and as the entry in UIMain's `endPos`, where SelectTab
// removes them again by the same text.
constexpr const char* kDailyPlace = "daily_task";
constexpr const char* kAchievePlace = "achievement_task";

// A packaged resource of the goal lists ("Task", "Achieve"), or none with an error line.
template <class List>
std::optional<List> ReadResource(engine::App& app, const std::string& name) {
  const std::string path = app.PackagedDataPath() + "/" + name + ".json";
  auto text = engine::files::ReadAll(path);
  auto list =
      text ? RecordReader::Read<List>(nlohmann::json::parse(*text, nullptr, false)) : std::nullopt;
  if (!list) spdlog::error("task panel: the {} list {} is unreadable", name, path);
  return list;
}

// A stored claim list, or the start value (with an error line) when the text is not one.
std::vector<int32_t> ReadClaims(const std::string& text, const char* what) {
  if (auto list = TaskUI::ParseClaimList(text)) return *list;
  spdlog::error("task panel: the stored {} \"{}\" is not a list of numbers; starting from {}", what,
                text, TaskUI::kNoClaims);
  // Dereferenced without a check, so kNoClaims must itself be a text that ParseClaimList accepts.
  return *TaskUI::ParseClaimList(TaskUI::kNoClaims);
}

// Writes the form ParseClaimList reads back: {1, 0, 2} becomes "1,0,2".
std::string Join(const std::vector<int32_t>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + std::to_string(list[i]);
  return text;
}

// A goal outside the stored list reads as 0, meaning unclaimed or at step 0, and the list is left
// as it is.
int32_t EntryOf(const std::vector<int32_t>& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                : 0;
}

// The entry of a goal, the list grown to hold it (a goal beyond the stored entries).
int32_t& Entry(std::vector<int32_t>& list, int32_t index) {
  // With two entries and index 4 the list grows to five, the new ones 0. The index must not be
  // negative, and the returned reference holds only until the list is next resized.
  if (static_cast<size_t>(index) >= list.size()) list.resize(static_cast<size_t>(index) + 1, 0);
  return list[static_cast<size_t>(index)];
}

bool Shown(const engine::Object* obj) {
  return obj && obj->ActiveInHierarchy();
}

}  // namespace

// Accepts non-negative numbers with optional spaces around them, so "1, 0,2" gives {1, 0, 2}. One
// bad piece rejects the whole text: an empty piece as in "1,,2" or "1,", a negative number,
// trailing characters as in "1x", or a value too large for int32_t.
std::optional<std::vector<int32_t>> TaskUI::ParseClaimList(const std::string& text) {
  std::vector<int32_t> list;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last || value < 0) return std::nullopt;
    list.push_back(value);
    // The end of the text stands in for a comma only when none was left, so this was the last
    // piece.
    if (comma == text.size()) return list;
    start = comma + 1;
  }
}

void TaskUI::Awake() {
  UIPanel<TaskUI>::Awake();
  taskTip = FindObject("taskTip");
  achieveTip = FindObject("achieveTip");
  dailyBtn = Find<engine::ui::Button>("dailyBtn");
  achieveBtn = Find<engine::ui::Button>("achieveBtn");
  dailyBtnImg = Find<engine::ui::Image>("dailyBtn");
  achieveBtnImg = Find<engine::ui::Image>("achieveBtn");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  bottomCloseBtn = Find<engine::ui::Button>("bottomCloseBtn");
  taskList = FindObject("taskList");
  achieveList = FindObject("achieveList");
  taskOneTemplate = FindObject("taskOne");
  achieveOneTemplate = FindObject("achieveOne");
  // The templates only supply position, size and parent for the real rows, so they stay hidden.
  if (taskOneTemplate) taskOneTemplate->SetActive(false);
  if (achieveOneTemplate) achieveOneTemplate->SetActive(false);
}

void TaskUI::WireButtons() {
  // InitTaskUI calls this at every opening; without the flag each listener would be added again
  // and one press would act several times.
  if (inited) return;
  inited = true;
  if (dailyBtn) dailyBtn->onClick.AddListener([this] { OnClickDailyTab(); });
  if (achieveBtn) achieveBtn->onClick.AddListener([this] { OnClickAchieveTab(); });
  for (engine::ui::Button* b : {closeBtn, bottomCloseBtn})
    if (b) b->onClick.AddListener([this] { OnClickClose(); });
}

bool TaskUI::ClaimedToday(int32_t index) const {
  return EntryOf(taskRecievedList, index) == 1;
}

int32_t TaskUI::StepOf(int32_t index) const {
  return EntryOf(achieveRecievedList, index);
}

// Builds one row under the template's parent, or under the panel itself when there is no template.
// A failed layout build is logged and replaced by a bare child, so the caller gets an object in
// either case.
engine::Object* TaskUI::NewRow(engine::Object* rowTemplate, const nlohmann::json* layout,
                               const std::string& name, size_t index) {
  engine::Object* parent =
      rowTemplate && rowTemplate->Parent() ? rowTemplate->Parent() : &GetObject();
  engine::Object* obj = nullptr;
  if (layout) {
    std::string error;
    obj = engine::ui::BuildLayout(GetApp(), *layout, parent, &error);
    if (!obj) spdlog::error("task panel: a row cannot be built: {}", error);
  }
  // Without a layout the row still keeps its state.
  if (!obj) obj = parent->CreateChild(name);
  obj->SetName(name + std::to_string(index + 1));
  // Rows stack downwards from the top: index 2 sits two row heights and two spacings lower than
  // index 0.
  if (auto* rt = obj->GetComponent<engine::ui::RectTransform>())
    rt->anchoredPosition = {rt->anchoredPosition.x,
                            -static_cast<float>(index) * (rt->Size().y + kRowSpacing)};
  obj->SetActive(true);
  return obj;
}

void TaskUI::SizeList(engine::Object* rowTemplate, size_t rows) {
  if (!rowTemplate || !rowTemplate->Parent()) return;
  auto* content = rowTemplate->Parent()->GetComponent<engine::ui::RectTransform>();
  auto* cell = rowTemplate->GetComponent<engine::ui::RectTransform>();
  if (!content || !cell) return;
  // The last row has no spacing after it: three rows take three heights and two spacings.
  const float height =
      rows == 0 ? 0.f : static_cast<float>(rows) * (cell->Size().y + kRowSpacing) - kRowSpacing;
  content->SetSizeWithCurrentAnchors(1, height);
}

void TaskUI::InitTaskJson() {
  // When the resource cannot be read, the items from an earlier load stay in place.
  if (auto list = ReadResource<TaskJsonList>(GetApp(), "Task")) taskItems = list->TaskJson;
  UserDataStorage* record = UserDataStorage::inst;
  taskRecievedList = ReadClaims(record ? record->curTaskRecievedList : kNoClaims,
                                "daily claims (curTaskRecievedList)");
  // Rows are built once. A later call reloads the items and claims but leaves the existing rows
  // bound to their old items.
  if (!taskOnes.empty()) return;
  std::optional<nlohmann::json> layout;
  if (taskOneTemplate) layout = PanelTemplate::Layout(GetApp(), "taskUI", "taskOne");
  for (size_t i = 0; i < taskItems.size(); ++i) {
    TaskOne& row =
        NewRow(taskOneTemplate, layout ? &*layout : nullptr, "taskOne", i)->AddComponent<TaskOne>();
    // `row` is a reference, so the listener captures the row component rather than a loop
    // variable; the row and this panel must both outlive the button's listener.
    if (row.getBtn) row.getBtn->onClick.AddListener([this, &row] { OnClickTaskGet(row); });
    if (row.gotoBtn) row.gotoBtn->onClick.AddListener([this, &row] { OnClickTaskGoto(row); });
    row.InitTaskOne(taskItems[i], ClaimedToday(taskItems[i].index));
    taskOnes.push_back(&row);
  }
  SizeList(taskOneTemplate, taskOnes.size());
}

void TaskUI::InitAchieveJson() {
  if (auto list = ReadResource<AchieveJsonList>(GetApp(), "Achieve"))
    achieveItems = list->AchieveJson;
  UserDataStorage* record = UserDataStorage::inst;
  // The step counts must be loaded before the rows are built, as StepOf below reads them for each
  // row's first drawing.
  achieveRecievedList = ReadClaims(record ? record->curAchieveCarriedOutList() : kNoClaims,
                                   "achievement claims (curAchieveCarriedOutList)");
  // The record saves what this panel holds.
  if (record) record->SetcurAchieveCarriedOutList(GetUserAchieveRecievedList());
  if (!achieveOnes.empty()) return;
  std::optional<nlohmann::json> layout;
  if (achieveOneTemplate) layout = PanelTemplate::Layout(GetApp(), "taskUI", "achieveOne");
  for (size_t i = 0; i < achieveItems.size(); ++i) {
    AchieveOne& row = NewRow(achieveOneTemplate, layout ? &*layout : nullptr, "achieveOne", i)
                          ->AddComponent<AchieveOne>();
    if (row.getBtn) row.getBtn->onClick.AddListener([this, &row] { OnClickAchieveGet(row); });
    if (row.gotoBtn) row.gotoBtn->onClick.AddListener([this, &row] { OnClickAchieveGoto(row); });
    row.InitAchieveOne(achieveItems[i], StepOf(achieveItems[i].index));
    achieveOnes.push_back(&row);
  }
  SizeList(achieveOneTemplate, achieveOnes.size());
}

std::string TaskUI::GetUserAchieveRecievedList() const {
  return Join(achieveRecievedList);
}

void TaskUI::InitTaskUI() {
  WireButtons();
  GetObject().SetActive(true);
  // The panel opens with only the bottom close button; RevealCloseButton shows the other one after
  // kCloseButtonDelay.
  if (closeBtn) closeBtn->GetObject().SetActive(false);
  if (bottomCloseBtn) bottomCloseBtn->GetObject().SetActive(true);
  // A reveal still waiting from an earlier call would show the button too early in this opening.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = StartRoutine(RevealCloseButton());
  // The panel is open on either tab: the board takes no swipes under it.
  RegisterPanel();
  SelectTab(false);
  CheckState();
  if (CVemora::instance) CVemora::instance->OnShowBanner();
}

engine::Routine TaskUI::RevealCloseButton() {
  co_await engine::WaitSeconds(kCloseButtonDelay);
  if (closeBtn) closeBtn->GetObject().SetActive(true);
  // Clears the handle so that a later opening or closing does not try to stop a routine that has
  // already run out.
  reveal_ = {};
}

void TaskUI::SelectTab(bool achieve) {
  achieveTabShown = achieve;
  // Exactly one of the two lists is active, and the tab sprites follow the same flag.
  if (taskList) taskList->SetActive(!achieve);
  if (achieveList) achieveList->SetActive(achieve);
  if (dailyBtnImg) dailyBtnImg->SetSprite(achieve ? kTabOff : kTabOn);
  if (achieveBtnImg) achieveBtnImg->SetSprite(achieve ? kTabOn : kTabOff);
  const char* place = achieve ? kAchievePlace : kDailyPlace;
  if (CAnalytics::inst) CAnalytics::inst->OnTaskClick(std::string(place));
  // One tab's place at a time: pressing the tab on show again does not stack another.
  UIMain::RemovePlace(kDailyPlace);
  UIMain::RemovePlace(kAchievePlace);
  // Both places were removed just above, so however often the tabs are switched a single entry
  // stands for this panel, matching the single PopPlace in ClosePanel.
  if (UIMain::inst) UIMain::inst->endPos.push_back(place);
  if (achieve) RegisterPanel();
  RefreshRows();
}

void TaskUI::OnClickDailyTab() {
  MusicManager::PlayUIClick();
  SelectTab(false);
}

void TaskUI::OnClickAchieveTab() {
  MusicManager::PlayUIClick();
  SelectTab(true);
}

void TaskUI::RefreshRows() {
  for (TaskOne* row : taskOnes)
    if (row) row->Refresh(ClaimedToday(row->item.index));
  for (AchieveOne* row : achieveOnes)
    if (row) row->Refresh(StepOf(row->item.index));
}

void TaskUI::CheckState() {
  CheckTask();
  CheckAchieve();
}

// The tip is worked out from the items and claims, not from the rows, so it can be updated while
// the panel is hidden. Rows are redrawn only when visible; SelectTab refreshes them at the next
// opening.
void TaskUI::CheckTask() {
  hasTaskCanReceive = false;
  for (const TaskItem& task : taskItems)
    if (!ClaimedToday(task.index) && TaskOne::Reached(task)) hasTaskCanReceive = true;
  if (taskTip) taskTip->SetActive(hasTaskCanReceive);
  if (Shown(&GetObject()))
    for (TaskOne* row : taskOnes)
      if (row) row->Refresh(ClaimedToday(row->item.index));
}

void TaskUI::CheckAchieve() {
  hasAchieveCanReceive = false;
  // One claimable step in any achievement is enough to light the tip.
  for (const AchieveItem& achieve : achieveItems)
    if (AchieveOne::CanClaim(achieve, StepOf(achieve.index))) hasAchieveCanReceive = true;
  if (achieveTip) achieveTip->SetActive(hasAchieveCanReceive);
  if (Shown(&GetObject()))
    for (AchieveOne* row : achieveOnes)
      if (row) row->Refresh(StepOf(row->item.index));
}

// Nothing is marked as claimed here. The row is only remembered in `taskOne`, and the claim counts
// once OnReceivedTask runs.
void TaskUI::OnClickTaskGet(TaskOne& row) {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->InitRedEnvelopeUI(RedenvelopeType::Task);
  taskOne = &row;
  MusicManager::PlayUIClick();
  // Analytics numbers goals from 1, while `index` starts at 0.
  if (CAnalytics::inst) CAnalytics::inst->OnTaskGet(row.item.index + 1);
}

void TaskUI::OnClickAchieveGet(AchieveOne& row) {
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->InitRedEnvelopeUI(RedenvelopeType::Achieve);
  achieveOne = &row;
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnAchieveGet(row.item.index + 1);
}

void TaskUI::OnReceivedTask() {
  // No row is waiting for a reward, so there is nothing to record; this also makes a repeated call
  // harmless after `taskOne` is cleared below.
  if (!taskOne) return;
  TaskOne& row = *taskOne;
  // For goal 3 and a list of "0,0" the saved text becomes "0,0,0,1".
  Entry(taskRecievedList, row.item.index) = 1;
  if (UserDataStorage* record = UserDataStorage::inst) {
    record->curTaskRecievedList = Join(taskRecievedList);
    record->SaveTemporaryToServer();
  }
  if (Shown(&row.GetObject())) row.Refresh(true);
  // CheckState comes last because the tip depends on the claim just entered.
  taskOne = nullptr;
  CheckState();
}

void TaskUI::OnReceivedAchieve() {
  if (!achieveOne) return;
  AchieveOne& row = *achieveOne;
  // Adds a step instead of setting a flag: with targets 10, 20, 30 the first claim moves the row
  // from 10 to 20, and the second finishes it.
  Entry(achieveRecievedList, row.item.index) += 1;
  if (UserDataStorage* record = UserDataStorage::inst) {
    // The record keeps its own text of the list, so it has to be updated before the save.
    record->SetcurAchieveCarriedOutList(GetUserAchieveRecievedList());
    record->SaveUserContentsToNetwork();
  }
  if (Shown(&row.GetObject())) row.Refresh(StepOf(row.item.index));
  achieveOne = nullptr;
  CheckState();
}

void TaskUI::OnClickTaskGoto(TaskOne& row) {
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnTaskClick(row.item.index + 1);
  switch (row.item.index) {
    // Goal 0 is always reached, so its row shows the claim button or the mark and has no go button
    // to press.
    case 0:
      break;
    case 1:
      // The check-in panel opens without this one being closed.
      if (DailyUI::Instance) DailyUI::Instance->InitDailyUI("task");
      break;
    default:
      // The remaining goals are met by playing, so closing the panel is all that is needed.
      ClosePanel();
      break;
  }
}

void TaskUI::OnClickAchieveGoto(AchieveOne& row) {
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnAchieveClick(row.item.index + 1);
  switch (row.item.index) {
    // Counters 3 and 4, piggy-bank takes and check-in days, have panels of their own; the others
    // just close this one.
    case 3:
      if (PiggyBankUI::inst) PiggyBankUI::inst->InitPuggyBankUI("achieve");
      break;
    case 4:
      if (DailyUI::Instance) DailyUI::Instance->InitDailyUI("achieve");
      break;
    default:
      ClosePanel();
      break;
  }
}

void TaskUI::OnClickClose() {
  MusicManager::PlayUIClick();
  ClosePanel();
}

// Undoes what InitTaskUI set up: the banner, the pending reveal, the active object, the place and
// the panel registration.
void TaskUI::ClosePanel() {
  if (CVemora::instance) CVemora::instance->OnHideBanner();
  // Stopped here so that the delayed close button does not appear after the panel has been closed.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = {};
  GetObject().SetActive(false);
  if (CAnalytics::inst) CAnalytics::inst->OnTaskClose();
  UIMain::PopPlace();
  UnregisterPanel();
}
