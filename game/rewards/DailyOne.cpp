/*
 * Fills one check-in cell: the day and mark are stored first and then copied to whichever elements
 * Awake found, so the cell's state holds even without a layout.
 */
#include "game/rewards/DailyOne.h"

#include <fmt/format.h>

#include "engine/Object.h"
#include "engine/ui/Text.h"

void DailyOne::Awake() {
  dayText = Find<engine::ui::Text>("dayText");
  notCheckIcon = FindObject("notCheckIcon");
  checkedIcon = FindObject("checkedIcon");
}

void DailyOne::InitDailyOne(int32_t day, bool checked) {
  index = day;
  dayLabel = fmt::format("第{0}天", day);
  if (dayText) dayText->text = dayLabel;
  SetChecked(checked);
}

void DailyOne::SetChecked(bool checked) {
  isChecked = checked;
  if (checkedIcon) checkedIcon->SetActive(checked);
  if (notCheckIcon) notCheckIcon->SetActive(!checked);
}
