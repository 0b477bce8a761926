// The red-packet panel on the shipped layout and atlases, with the ad controller on the scripted
// ad network and a scripted game server that grants packets and answers the account read. The
// level select's task and check-in buttons stand alone (hidden) for the first packet to show.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../ads/AdWorld.h"
#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/maze/LevelSelectUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "support/EnvelopeServer.h"
#include "support/ShippedUi.h"

namespace packet_test {

using ad_world::Json;

using PacketServer = testing_support::EnvelopeServer;

struct PacketWorld : ad_world::AdWorld {
  engine::Object* ui = nullptr;
  RedEnvelopeUI* packet = nullptr;
  LevelSelectUI* select = nullptr;

  explicit PacketWorld(PacketServer& server) : AdWorld(server.Url()) {
    app->SetScreenSize(720, 1280);
    testing_support::RegisterShippedAtlases(*app);
    auto text = engine::files::ReadAll(app->PackagedDataPath() + "/ui/uimain.ui");
    Json file = Json::parse(text.value_or("{}"), nullptr, false);
    // Only the packet panel: the other screens are someone else's business here.
    Json layout = file;
    layout["panels"] = Json::array();
    if (const Json* panel = engine::ui::FindPanelLayout(file, "packetUI"))
      layout["panels"].push_back(*panel);
    std::string error;
    ui = engine::ui::BuildLayout(*app, layout, nullptr, &error);
    EXPECT_TRUE(ui) << error;
    engine::Object* panelObj = ui ? engine::ui::FindElement(*ui, "packetUI") : nullptr;
    EXPECT_TRUE(panelObj);
    if (panelObj) packet = &panelObj->AddComponent<RedEnvelopeUI>();

    engine::Object* selectObj = app->CreateObject("levelSelect");
    for (const char* name : {"taskBtn", "dailyBtn"}) {
      engine::Object* b = selectObj->CreateChild(name);
      b->AddComponent<engine::ui::Button>();
      b->SetActive(false);
    }
    select = &selectObj->AddComponent<LevelSelectUI>();
    app->Step(ad_world::kDt);
  }

  engine::ui::Canvas& Canvas() { return *engine::ui::Ui(*app).canvas; }
  // An element by name, or "parent/name" for one below a named element (names repeat).
  engine::Object* Element(const std::string& name) {
    if (!ui) return nullptr;
    const auto slash = name.find('/');
    if (slash == std::string::npos) return engine::ui::FindElement(*ui, name);
    engine::Object* parent = engine::ui::FindElement(*ui, name.substr(0, slash));
    return parent ? engine::ui::FindElement(*parent, name.substr(slash + 1)) : nullptr;
  }
  bool Shown(const std::string& name) {
    engine::Object* o = Element(name);
    return o && o->ActiveInHierarchy();
  }
  engine::Vec2 PixelsOf(const std::string& name, engine::Vec2 at = {0.5f, 0.5f}) {
    engine::Object* obj = Element(name);
    EXPECT_TRUE(obj) << name;
    if (!obj) return {};
    engine::ui::Rect r = obj->GetComponent<engine::ui::RectTransform>()->WorldRect();
    return Canvas().CanvasToScreen({r.x + r.w * at.x, r.y + r.h * at.y});
  }
  void Tap(const std::string& name) {
    const engine::Vec2 px = PixelsOf(name);
    app->GetInput().FingerDown(0, px);
    app->Step(ad_world::kDt);
    app->GetInput().FingerUp(0, px);
    app->Step(ad_world::kDt);
  }
  bool Registered() const {
    return std::find(main->curPanel.begin(), main->curPanel.end(), "packetUI") !=
           main->curPanel.end();
  }
  // Steps frames until pred holds, at most a few seconds of real time.
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->Step(ad_world::kDt);
    }
    return true;
  }
  std::string Label(const std::string& name) {
    auto* t = Element(name) ? Element(name)->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "";
  }
};

}  // namespace packet_test
