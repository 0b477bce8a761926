// The phone shapes the layouts are checked at (9:16, 9:19.5 and 3:4), and the check of a screen
// at each: every button it shows lies inside the screen and no two of them overlap.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace testing_support {

struct ScreenShape {
  const char* name;
  int w, h;
};
inline constexpr ScreenShape kScreenShapes[] = {
    {"9x16", 720, 1280}, {"9x19.5", 720, 1560}, {"3x4", 960, 1280}};

inline engine::ui::Rect WorldRectOf(const engine::Object& o) {
  return o.GetComponent<engine::ui::RectTransform>()->WorldRect();
}

// Every button shown below the element (hidden branches are not walked).
inline void ShownButtons(const engine::Object& o, std::vector<const engine::Object*>& out) {
  if (!o.ActiveSelf()) return;
  if (o.GetComponent<engine::ui::Button>()) out.push_back(&o);
  o.ForEachChild([&](const engine::Object& c) { ShownButtons(c, out); });
}

inline bool IsAncestor(const engine::Object* a, const engine::Object* of) {
  for (const engine::Object* p = of->Parent(); p; p = p->Parent())
    if (p == a) return true;
  return false;
}

inline void ExpectInsideScreen(const engine::Object& o, const engine::Object& root) {
  const engine::ui::Rect r = WorldRectOf(o), screen = WorldRectOf(root);
  EXPECT_TRUE(r.x >= screen.x - 0.5f && r.y >= screen.y - 0.5f &&
              r.XMax() <= screen.XMax() + 0.5f && r.YMax() <= screen.YMax() + 0.5f)
      << o.Name() << " runs off the screen";
}

// The buttons of the panel: inside the screen (the interface's root) and apart from each other
// (a button inside another, such as a row's claim button in a tappable row, does not count).
inline void ExpectButtonsInsideAndApart(const engine::Object& panel, const engine::Object& root) {
  std::vector<const engine::Object*> buttons;
  ShownButtons(panel, buttons);
  EXPECT_FALSE(buttons.empty());
  for (size_t i = 0; i < buttons.size(); ++i) {
    ExpectInsideScreen(*buttons[i], root);
    const engine::ui::Rect r = WorldRectOf(*buttons[i]);
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      if (IsAncestor(buttons[i], buttons[j]) || IsAncestor(buttons[j], buttons[i])) continue;
      const engine::ui::Rect o = r.Intersect(WorldRectOf(*buttons[j]));
      EXPECT_TRUE(o.w <= 0.5f || o.h <= 0.5f)
          << buttons[i]->Name() << " overlaps " << buttons[j]->Name();
    }
  }
}

}  // namespace testing_support
