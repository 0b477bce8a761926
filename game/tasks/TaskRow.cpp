/*
 * Finds a row's widgets and draws the state its subclass worked out. Paint first stores that state
 * in the row's own fields, then copies it to whichever widgets exist, so a row without a layout
 * still holds correct values.
 */
#include "game/tasks/TaskRow.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void TaskRow::Awake() {
  titleTextLabel = Find<engine::ui::Text>("titleText");
  progressImg = Find<engine::ui::Image>("progressImg");
  progressTextLabel = Find<engine::ui::Text>("progressText");
  reciieved = FindObject("reciieved");
  getBtn = Find<engine::ui::Button>("getBtn");
  gotoBtn = Find<engine::ui::Button>("gotoBtn");
}

void TaskRow::Paint(const std::string& title, int32_t value, int32_t target, bool mark, bool claim,
                    bool go) {
  titleText = title;
  // The shown value is capped: 7 of 5 reads "5/5" with a full bar, 3 of 5 reads "3/5" with the bar
  // at 0.6.
  progressText = fmt::format("{0}/{1}", std::min(value, target), target);
  // A target of nothing (a broken list) counts as reached.
  progress = target > 0
                 ? std::clamp(static_cast<float>(value) / static_cast<float>(target), 0.f, 1.f)
                 : 1.f;
  recievedShown = mark;
  getShown = claim;
  gotoShown = go;
  if (titleTextLabel) titleTextLabel->text = titleText;
  if (progressTextLabel) progressTextLabel->text = progressText;
  if (progressImg) progressImg->fillAmount = progress;
  if (reciieved) reciieved->SetActive(mark);
  if (getBtn) getBtn->GetObject().SetActive(claim);
  if (gotoBtn) gotoBtn->GetObject().SetActive(go);
}
