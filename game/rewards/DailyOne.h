// A day cell of the check-in strip: "第{0}天" and whether that day of the cycle is checked in.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UiBehaviour.h"

namespace engine::ui {
class Text;
}

class DailyOne : public engine::ui::UiBehaviour {
 public:
  // The cell's day number, from 1.
  int32_t index = 0;
  engine::ui::Text* dayText = nullptr;
  engine::Object* notCheckIcon = nullptr;
  engine::Object* checkedIcon = nullptr;
  // What the cell shows (kept also without a layout).
  std::string dayLabel;
  bool isChecked = false;

  void Awake() override;
  // Labels the cell with its day and marks it.
  void InitDailyOne(int32_t day, bool checked);
  void SetChecked(bool checked);
};
