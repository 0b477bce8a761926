// A fresh App with an interface canvas for the interface tests: builds elements from layout
// JSON, taps and drags through the real touch input, and loads the shipped atlases.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "support/TempDir.h"

namespace ui_test {

struct UiWorld {
  testing_support::TempDir dir;
  engine::App app;
  engine::Object* canvasObj = nullptr;
  engine::ui::Canvas* canvas = nullptr;

  explicit UiWorld(int w = 1080, int h = 1920)
      : app(engine::AppOptions{dir.Path(), "", "", 7, w, h}) {
    canvasObj = app.CreateObject("UIMain");
    canvasObj->AddComponent<engine::ui::RectTransform>();
    canvas = &canvasObj->AddComponent<engine::ui::Canvas>();
  }

  // Builds an element (a JSON text) under the canvas; fails the test on a layout error.
  engine::Object* Build(const std::string& layoutJson) {
    std::string error;
    engine::Object* obj =
        engine::ui::BuildLayout(app, nlohmann::json::parse(layoutJson), canvasObj, &error);
    EXPECT_TRUE(obj) << error;
    return obj;
  }

  template <class T>
  T* Get(const std::string& name) {
    return engine::ui::FindElement<T>(*canvasObj, name);
  }

  engine::Vec2 PixelsOf(const std::string& name, engine::Vec2 at = {0.5f, 0.5f}) {
    engine::Object* obj = engine::ui::FindElement(*canvasObj, name);
    EXPECT_TRUE(obj) << name;
    engine::ui::Rect r = obj->GetComponent<engine::ui::RectTransform>()->WorldRect();
    return canvas->CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
  }

  void Tap(engine::Vec2 px) {
    app.GetInput().FingerDown(0, px);
    app.Step(1.f / 60);
    app.GetInput().FingerUp(0, px);
    app.Step(1.f / 60);
  }
  void Tap(const std::string& name) { Tap(PixelsOf(name)); }

  // Down at from, moves in steps to to, up at to; one frame per event.
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) {
    app.GetInput().FingerDown(0, from);
    app.Step(1.f / 60);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      app.GetInput().FingerMove(0, from + (to - from) * t);
      app.Step(1.f / 60);
    }
    app.GetInput().FingerUp(0, to);
    app.Step(1.f / 60);
  }

  // Registers the shipped atlases; false when one cannot be read.
  bool LoadShippedAtlases() {
    for (const char* name : {"atlasmain_bilinear", "atlasmain_point"}) {
      auto manifest = engine::files::ReadAll(app.PackagedDataPath() + "/ui/" + name + ".sa");
      auto png = engine::files::ReadAll(app.PackagedDataPath() + "/ui/" + name + ".png");
      if (!manifest || !png) return false;
      std::string error;
      auto atlas = engine::ui::SpriteAtlas::Parse(*manifest, *png, &error);
      if (!atlas) {
        ADD_FAILURE() << error;
        return false;
      }
      engine::ui::Atlases().Register(atlas);
    }
    return true;
  }
};

}  // namespace ui_test
