#include "desktop/WechatSheet.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/UiBehaviour.h"
#include "game/app/UIMain.h"

namespace desktop {

namespace {

using bridge::standin::WechatStandin;

// The sheet: a dimmed screen and a white card at the bottom, as WeChat shows it.
constexpr const char* kSheetLayout = R"({
  "name": "wechatSheet", "stretch": true,
  "children": [
    {"name": "wxSheetDim", "stretch": true,
     "components": [{"type": "Image", "sprite": "white", "color": "#0d1020a0"}]},
    {"name": "wxSheetCard", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
     "size": [0, 1080], "pos": [0, 0],
     "components": [{"type": "Image", "sprite": "panel", "radius": 56, "shadow": true,
                     "shadowBlur": 36, "shadowOffset": [0, 10]}],
     "children": [
       {"name": "wxSheetIcon", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
        "size": [200, 160], "pos": [0, -60],
        "components": [{"type": "Image", "sprite": "btn_wechat", "raycast": false}],
        "children": [{"name": "glyph", "anchor": [0.5, 0.5], "size": [96, 96],
                      "components": [{"type": "Image", "sprite": "icon_wechat",
                                      "raycast": false}]}]},
       {"name": "wxSheetTitle", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "size": [-160, 100], "pos": [0, -250],
        "components": [{"type": "Text", "text": "微信授权", "fontSize": 64, "color": "#1f2430",
                        "bold": true, "wrap": false}]},
       {"name": "wxSheetText", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "size": [-200, 200], "pos": [0, -380],
        "components": [{"type": "Text",
                        "text": "滚动涂色 申请获得以下权限：\n获得你的公开信息（昵称、头像等）",
                        "fontSize": 46, "color": "#5d6475"}]},
       {"name": "wxAllowBtn", "anchor": [0.5, 0], "size": [900, 150], "pos": [0, 250],
        "pivot": [0.5, 0],
        "components": [{"type": "Image", "sprite": "btn_wechat"}, {"type": "Button"}],
        "children": [{"name": "wxAllowText", "stretch": true, "pos": [0, 6],
                      "components": [{"type": "Text", "text": "允许", "fontSize": 56,
                                      "color": "#ffffff", "bold": true, "wrap": false}]}]},
       {"name": "wxCancelBtn", "anchor": [0.5, 0], "size": [900, 150], "pos": [0, 70],
        "pivot": [0.5, 0],
        "components": [{"type": "Image", "sprite": "btn_secondary"}, {"type": "Button"}],
        "children": [{"name": "wxCancelText", "stretch": true, "pos": [0, 6],
                      "components": [{"type": "Text", "text": "取消", "fontSize": 56,
                                      "color": "#2f3a5f", "bold": true, "wrap": false}]}]}
     ]}
  ]
})";

}  // namespace

WechatSheet& WechatSheet::Install(engine::App& app) {
  if (WechatStandin* wechat = WechatStandin::Current()) {
    WechatStandin::Script script = wechat->GetScript();
    script.mode = WechatStandin::Mode::Ask;
    wechat->SetScript(script);
  }
  return app.CreateObject("WechatSheet")->AddComponent<WechatSheet>();
}

// False as well before the view has been built for the first time.
bool WechatSheet::Shown() const {
  return view_ && view_->ActiveSelf();
}

void WechatSheet::Update() {
  WechatStandin* wechat = WechatStandin::Current();
  const bool waiting = wechat && wechat->WaitingAuthorizations() > 0;
  if (waiting && !Shown()) {
    if (!view_) Build();
    // Build leaves view_ null while the interface is not there yet. The request is still waiting
    // then, so the next frame tries again.
    if (view_) view_->SetActive(true);
  } else if (!waiting && Shown()) {
    // Covers a request that ended without a tap on either button.
    view_->SetActive(false);
  }
}

void WechatSheet::Build() {
  // The sheet lies over the whole interface, so it waits until the interface is built.
  if (!UIMain::inst) return;
  std::string error;
  view_ = engine::ui::BuildLayout(GetApp(), nlohmann::json::parse(kSheetLayout),
                                  &UIMain::inst->GetObject(), &error);
  if (!view_) {
    spdlog::error("WeChat sheet: {}", error);
    return;
  }
  // The name must match the one in kSheetLayout; a button that is not found gets no listener and
  // no error is logged. The listeners hold a bare this, so the component has to outlive any click
  // on the buttons.
  if (auto* allow = engine::ui::FindElement<engine::ui::Button>(*view_, "wxAllowBtn"))
    allow->onClick.AddListener([this] { Answer(true); });
  if (auto* cancel = engine::ui::FindElement<engine::ui::Button>(*view_, "wxCancelBtn"))
    cancel->onClick.AddListener([this] { Answer(false); });
}

void WechatSheet::Answer(bool allow) {
  if (WechatStandin* wechat = WechatStandin::Current()) wechat->Answer(allow);
  if (view_) view_->SetActive(false);
}

}  // namespace desktop
