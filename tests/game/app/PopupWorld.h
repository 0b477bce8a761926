// The common popups on the shipped interface layout and atlases, in a fresh App: the main
// interface object, the tip popup, the toast, the network-error dialog and the loading screen,
// with the quit guard installed; taps go through the real touch input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/app/LoadingUI.h"
#include "game/app/QuitGame.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UINetErr.h"
#include "game/app/UITextHint.h"
#include "support/ShippedUi.h"
#include "support/TempDir.h"

namespace app_test {

struct PopupWorld {
  testing_support::TempDir dir;
  engine::App app;
  engine::Object* root = nullptr;
  UIMain* ui = nullptr;
  TipsUI* tips = nullptr;
  UITextHint* hint = nullptr;
  UINetErr* netErr = nullptr;
  LoadingUI* loading = nullptr;
  std::chrono::system_clock::time_point now{std::chrono::hours(24 * 365 * 50)};

  explicit PopupWorld(int w = 1080, int h = 1920, bool withMain = true)
      : app(engine::AppOptions{dir.Path(), "", "", 3, w, h}) {
    app.SetWallClock([this] { return now; });
    testing_support::RegisterShippedAtlases(app);
    auto text = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui");
    std::string error;
    root = engine::ui::BuildLayout(app, nlohmann::json::parse(text.value_or("{}"), nullptr, false),
                                   nullptr, &error);
    EXPECT_TRUE(root) << error;
    if (!root) return;
    if (withMain) ui = &root->AddComponent<UIMain>();
    tips = &root->FindChild("tipsUI")->AddComponent<TipsUI>();
    if (ui) ui->tipsUI = tips;
    hint = &root->FindChild("uiTextHint")->AddComponent<UITextHint>();
    netErr = &root->FindChild("uiNetErr")->AddComponent<UINetErr>();
    loading = &root->FindChild("uiLoading")->AddComponent<LoadingUI>();
    QuitGame::Install(app);
  }

  engine::ui::Canvas& Canvas() { return *engine::ui::Ui(app).canvas; }

  // An element by name, or "panel/name" for one below a panel (names repeat between panels).
  engine::Object* Element(const std::string& name) {
    const auto slash = name.find('/');
    if (slash == std::string::npos) return engine::ui::FindElement(*root, name);
    engine::Object* panel = engine::ui::FindElement(*root, name.substr(0, slash));
    return panel ? engine::ui::FindElement(*panel, name.substr(slash + 1)) : nullptr;
  }
  template <class T>
  T* Get(const std::string& name) {
    engine::Object* obj = Element(name);
    return obj ? obj->GetComponent<T>() : nullptr;
  }

  engine::Vec2 PixelsOf(const std::string& name, engine::Vec2 at = {0.5f, 0.5f}) {
    engine::Object* obj = Element(name);
    EXPECT_TRUE(obj) << name;
    engine::ui::Rect r = obj->GetComponent<engine::ui::RectTransform>()->WorldRect();
    return Canvas().CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
  }

  void Tap(engine::Vec2 px) {
    app.GetInput().FingerDown(0, px);
    app.Step(1.f / 60);
    app.GetInput().FingerUp(0, px);
    app.Step(1.f / 60);
  }
  void Tap(const std::string& name) { Tap(PixelsOf(name)); }

  bool Registered(const std::string& panel) const {
    return std::find(ui->curPanel.begin(), ui->curPanel.end(), panel) != ui->curPanel.end();
  }
};

}  // namespace app_test
