// A fresh App with an empty interface canvas for the interface tests, which build their elements
// from layout JSON and touch them through the real input.
#pragma once

#include "engine/ui/Canvas.h"
#include "support/World.h"

namespace ui_test {

struct UiWorld : testing_support::World {
  engine::Object* canvasObj = nullptr;
  engine::ui::Canvas* canvas = nullptr;

  explicit UiWorld(int w = 1080, int h = 1920)
      : World(testing_support::WorldOptions().Screen(w, h).Seed(7).Canvas()),
        canvasObj(ui),
        canvas(&Canvas()) {}
};

}  // namespace ui_test
