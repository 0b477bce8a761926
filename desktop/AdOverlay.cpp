#include "desktop/AdOverlay.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "bridge/java/JavaEnv.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"
#include "game/app/UIMain.h"

namespace desktop {

namespace {

using bridge::standin::AdsStandin;
using Json = nlohmann::json;
using Format = AdOverlay::Format;

const char* TitleOf(Format f) {
  switch (f) {
    case Format::Reward:
      return "激励视频广告";
    case Format::Interstitial:
      return "插屏广告";
    case Format::IntersPage:
      return "全屏插页广告";
    case Format::Splash:
      return "开屏广告";
    case Format::Banner:
      return "横幅广告";
    case Format::Native:
      return "信息流广告";
  }
  // A format without a case above gets the plain word for an ad.
  return "广告";
}

const char* ColourOf(Format f) {
  switch (f) {
    case Format::Reward:
      return "#ff7a2f";
    case Format::Interstitial:
      return "#4f7cff";
    case Format::IntersPage:
      return "#8a5cf6";
    case Format::Splash:
      return "#23b07d";
    default:
      return "#ff9a3c";
  }
}

// The caller's rect object becomes the element itself: name and components are added to its
// placement keys, so a rect must not carry those two keys.
Json TextEl(const std::string& name, const std::string& text, int size, const std::string& colour,
            bool bold, Json rect) {
  Json el = std::move(rect);
  el["name"] = name;
  el["components"] = Json::array({{{"type", "Text"},
                                   {"text", text},
                                   {"fontSize", size},
                                   {"color", colour},
                                   {"bold", bold},
                                   {"wrap", false}}});
  return el;
}

// What a player reads under the title: a test ad, and the network it came from at most.
std::string Details(const AdOverlay::Presentation& p) {
  std::string line = "测试广告";
  if (!p.networkName.empty()) line += " · " + p.networkName;
  return line;
}

// A full-screen ad: a dimmed screen, the ad card (which takes clicks), the countdown and the
// close button in the top corner.
Json FullScreen(const AdOverlay::Presentation& p) {
  // Present and WriteCountdown reach the parts by name (adCard, adCloseBtn, adCountdown,
  // adCloseLabel), so a renamed element loses its behaviour without an error. The images inside
  // the card have raycast off so that they do not take the clicks meant for the card's button.
  const std::string colour = ColourOf(p.format);
  Json card = {
      {"name", "adCard"},
      {"anchor", {0.5, 0.5}},
      {"size", {1160, 1500}},
      {"pos", {0, 40}},
      {"components",
       Json::array({{{"type", "Image"}, {"sprite", "panel"}, {"shadow", true}, {"shadowBlur", 40}},
                    {{"type", "Button"}, {"pressScale", 0.98}}})},
      {"children",
       Json::array({
           {{"name", "adHero"},
            {"anchorMin", {0, 1}},
            {"anchorMax", {1, 1}},
            {"pivot", {0.5, 1}},
            {"size", {-60, 880}},
            {"pos", {0, -30}},
            {"components", Json::array({{{"type", "Image"},
                                         {"sprite", "white"},
                                         {"color", colour},
                                         {"radius", 36},
                                         {"raycast", false}}})},
            {"children",
             Json::array(
                 {TextEl("adBadge", "AD", 220, "#ffffffe0", true,
                         {{"anchor", {0.5, 0.5}}, {"size", {800, 300}}, {"pos", {0, 60}}}),
                  TextEl("adTitle", TitleOf(p.format), 72, "#ffffff", true,
                         {{"anchor", {0.5, 0.5}}, {"size", {1000, 110}}, {"pos", {0, -220}}})})}},
           TextEl("adDetails", Details(p), 50, "#4a5370", false,
                  {{"anchor", {0.5, 0}},
                   {"pivot", {0.5, 0}},
                   {"size", {1000, 80}},
                   {"pos", {0, 380}}}),
           {{"name", "adCta"},
            {"anchor", {0.5, 0}},
            {"pivot", {0.5, 0}},
            {"size", {720, 160}},
            {"pos", {0, 110}},
            {"components",
             Json::array({{{"type", "Image"}, {"sprite", "btn_primary"}, {"raycast", false}}})},
            {"children", Json::array({TextEl("label", "了解详情", 60, "#ffffff", true,
                                             {{"stretch", true}, {"pos", {0, 6}}})})}},
       })}};
  // The text starts empty and is filled by WriteCountdown at the end of Present, before Update
  // first runs for this view.
  Json countdown = {
      {"name", "adCountdownPill"},
      {"anchorMin", {0, 1}},
      {"anchorMax", {0, 1}},
      {"pivot", {0, 1}},
      {"size", {640, 110}},
      {"pos", {60, -80}},
      {"components", Json::array({{{"type", "Image"}, {"sprite", "toast"}, {"raycast", false}}})},
      {"children",
       Json::array({TextEl("adCountdown", "", 46, "#ffffff", true, {{"stretch", true}})})}};
  Json close = {
      {"name", "adCloseBtn"},
      {"anchorMin", {1, 1}},
      {"anchorMax", {1, 1}},
      {"pivot", {1, 1}},
      {"size", {300, 120}},
      {"pos", {-60, -75}},
      {"components", Json::array({{{"type", "Image"}, {"sprite", "toast"}}, {{"type", "Button"}}})},
      {"children",
       Json::array({TextEl("adCloseLabel", "关闭 ✕", 46, "#ffffff", true, {{"stretch", true}})})}};
  // Later children lie over earlier ones, so the dimming comes first and the countdown and close
  // button last, above the card.
  return {{"name", "adView"},
          {"stretch", true},
          {"children",
           Json::array(
               {{{"name", "adDim"},
                 {"stretch", true},
                 {"components",
                  Json::array({{{"type", "Image"}, {"sprite", "white"}, {"color", "#05070ff0"}}})}},
                card,
                countdown,
                close})}};
}

// The banner: a strip along the bottom (or top) edge; the native ad: a card at its place.
Json Strip(const AdOverlay::Presentation& p) {
  Json rect;
  if (p.format == Format::Banner) {
    // One number sets both anchor and pivot: 1 hangs the 200-unit strip down from the top edge, 0
    // stands it on the bottom edge.
    const double y0 = p.isTop ? 1 : 0;
    rect = {{"anchorMin", {0, y0}},
            {"anchorMax", {1, y0}},
            {"pivot", {0.5, y0}},
            {"size", {0, 200}},
            {"pos", {0, 0}}};
  } else {
    // The native ad's place is given in fractions of the screen with y counted from the top, while
    // anchors count from the bottom. With x 0.03, y 0.7 and no size, the defaults give anchors
    // from (0.03, 0.1) to (0.97, 0.3).
    const double w = p.width > 0 ? p.width : 0.94;
    const double h = p.height > 0 ? p.height : 0.2;
    const double x0 = std::clamp(p.x, 0.0, 1.0), top = std::clamp(p.y, 0.0, 1.0);
    // Clamped so that the card stays on screen: y 0.9 with height 0.2 would put the lower edge at
    // -0.1, and it becomes 0.
    rect = {{"anchorMin", {x0, std::max(0.0, 1 - top - h)}},
            {"anchorMax", {std::min(1.0, x0 + w), 1 - top}},
            {"size", {0, 0}}};
  }
  // The strip is its own root and carries the button itself; having no "adCard" child, it relies
  // on Present falling back to the root's button.
  Json view = rect;
  view["name"] = "adView";
  view["components"] =
      Json::array({{{"type", "Image"}, {"sprite", "panel"}, {"shadow", true}, {"shadowBlur", 24}},
                   {{"type", "Button"}, {"pressScale", 0.99}}});
  view["children"] = Json::array({{{"name", "adMark"},
                                   {"anchorMin", {0, 0.5}},
                                   {"anchorMax", {0, 0.5}},
                                   {"pivot", {0, 0.5}},
                                   {"size", {150, 90}},
                                   {"pos", {40, 0}},
                                   {"components", Json::array({{{"type", "Image"},
                                                                {"sprite", "white"},
                                                                {"color", ColourOf(p.format)},
                                                                {"radius", 20},
                                                                {"raycast", false}}})},
                                   {"children", Json::array({TextEl("label", "广告", 44, "#ffffff",
                                                                    true, {{"stretch", true}})})}},
                                  TextEl("adTitle", TitleOf(p.format), 50, "#2f3a5f", true,
                                         {{"anchorMin", {0, 0.5}},
                                          {"anchorMax", {1, 0.5}},
                                          {"size", {-260, 80}},
                                          {"pos", {110, 30}}}),
                                  TextEl("adDetails", Details(p), 40, "#6b7388", false,
                                         {{"anchorMin", {0, 0.5}},
                                          {"anchorMax", {1, 0.5}},
                                          {"size", {-260, 70}},
                                          {"pos", {110, -40}}})});
  return view;
}

// Decides three things that must agree: the layout Present builds, the stacking order, and whether
// Update runs a countdown.
bool FullScreenFormat(Format f) {
  return f == Format::Reward || f == Format::Interstitial || f == Format::IntersPage ||
         f == Format::Splash;
}

}  // namespace

AdOverlay& AdOverlay::Install(engine::App& app) {
  AdOverlay& overlay = app.CreateObject("AdOverlay")->AddComponent<AdOverlay>();
  // A shared pointer to a pointer: the hooks keep a weak reference to it, so the network never
  // holds the overlay itself and may outlive it.
  overlay.self_ = std::make_shared<AdOverlay*>(&overlay);
  bridge::java::JavaEnv::Get();
  if (AdsStandin* network = AdsStandin::Current()) {
    std::weak_ptr<AdOverlay*> weak = overlay.self_;
    network->presenter = [weak](const Presentation& p) {
      // Two checks: lock() fails once the overlay's memory is gone, and the inner pointer is null
      // as soon as OnDestroy has run.
      if (auto self = weak.lock(); self && *self) (*self)->Present(p);
    };
    network->onHide = [weak](Format f) {
      if (auto self = weak.lock(); self && *self) (*self)->Remove(f);
    };
  } else {
    spdlog::error("ad overlay: no ad network stand-in in this run");
  }
  return overlay;
}

// Needed for the time between the component's destruction and the release of self_, in which the
// hooks can still lock it.
void AdOverlay::OnDestroy() {
  if (self_) *self_ = nullptr;
}

engine::Object* AdOverlay::ViewOf(Format format) const {
  return ViewFor(format).root;
}

// Goes by the view on screen: an ad that plays unseen reports 0 although its countdown is still
// running.
float AdOverlay::SecondsLeft(Format format) const {
  return ViewFor(format).root ? std::max(0.f, ViewFor(format).left) : 0.f;
}

void AdOverlay::Present(const Presentation& p) {
  // Clears the slot first, so a second ad of the same format replaces the first instead of leaving
  // its root in the scene.
  Remove(p.format);
  View& view = ViewFor(p.format);
  // Stored before the layout is tried, because Update needs the length and the time left even for
  // an ad without a root.
  view.shown = p;
  view.left = p.seconds;
  // Drawn over the whole interface; before it exists the ad plays out unseen.
  if (!UIMain::inst) {
    spdlog::warn("ad overlay: no interface yet, the {} ad plays unseen", p.adtype);
    return;
  }
  std::string error;
  engine::Object* root =
      engine::ui::BuildLayout(GetApp(), FullScreenFormat(p.format) ? FullScreen(p) : Strip(p),
                              &UIMain::inst->GetObject(), &error);
  // The slot keeps its countdown, so a full-screen ad with a length still ends through Update.
  if (!root) {
    spdlog::error("ad overlay: {}", error);
    return;
  }
  root->SetAsLastSibling();
  view.root = root;
  // Full-screen ads stay above a banner or native ad that comes up while they show.
  if (!FullScreenFormat(p.format)) {
    for (size_t i = 0; i < views_.size(); ++i)
      if (views_[i].root && FullScreenFormat(static_cast<Format>(i)))
        views_[i].root->SetAsLastSibling();
  }
  // The native card takes the bottom of the screen: a banner there waits until it goes.
  if (p.format == Format::Native && ViewFor(Format::Banner).root)
    ViewFor(Format::Banner).root->SetActive(false);
  // The opposite order of arrival: a banner that comes while the native card is up is built but
  // hidden, until Remove takes the native card away.
  if (p.format == Format::Banner && ViewFor(Format::Native).root) root->SetActive(false);
  view.countdown = engine::ui::FindElement<engine::ui::Text>(*root, "adCountdown");
  view.closeLabel = engine::ui::FindElement<engine::ui::Text>(*root, "adCloseLabel");
  // Copied because the listeners run long after this call, when the caller's presentation may be
  // gone.
  const Format format = p.format;
  engine::ui::Button* card = engine::ui::FindElement<engine::ui::Button>(*root, "adCard");
  if (!card) card = root->GetComponent<engine::ui::Button>();
  if (card)
    card->onClick.AddListener([format] {
      if (AdsStandin* network = AdsStandin::Current()) network->Click(format);
    });
  if (auto* close = engine::ui::FindElement<engine::ui::Button>(*root, "adCloseBtn"))
    close->onClick.AddListener([this, format] { Close(format); });
  // The first text is written here. For an ad of zero seconds it is also the last, since Update
  // passes over ads without a length.
  WriteCountdown(view);
}

// May be called for a format without a view, as Present does for a first ad; it then just resets
// the slot.
void AdOverlay::Remove(Format format) {
  View& view = ViewFor(format);
  if (view.root) {
    // Hidden before it is destroyed, so it is off the screen whenever the App frees it.
    view.root->SetActive(false);
    GetApp().Destroy(view.root);
  }
  view.root = nullptr;
  // The banner comes back when the native card goes. If a new native card is replacing the old
  // one, Present hides the banner again in the same call.
  if (format == Format::Native && ViewFor(Format::Banner).root)
    ViewFor(Format::Banner).root->SetActive(true);
  // These labels belong to the destroyed root, so they must not stay behind: WriteCountdown tests
  // them for null before use.
  view.countdown = nullptr;
  view.closeLabel = nullptr;
  view.left = 0;
}

void AdOverlay::Close(Format format) {
  // Worked out before Remove, which sets left to 0 and would make a skipped video look watched. A
  // rewarded video closed with 12 seconds left gives false; an interstitial closed at the same
  // moment gives true.
  const bool watched = format != Format::Reward || ViewFor(format).left <= 0;
  if (AdsStandin* network = AdsStandin::Current()) network->Dismiss(format, watched);
  Remove(format);
}

void AdOverlay::WriteCountdown(View& view) {
  if (!view.countdown) return;
  // Rounded up, so 0.2 seconds still reads as 1 and 0 appears only when the time is really over.
  const int secs = static_cast<int>(std::ceil(std::max(0.f, view.left)));
  std::string text;
  switch (view.shown.format) {
    case Format::Reward:
      text = secs > 0 ? std::to_string(secs) + "秒后可获得奖励" : "奖励已获得";
      // The close button's label changes with the reward: it offers to skip while seconds are left
      // and to close after that.
      if (view.closeLabel) view.closeLabel->text = secs > 0 ? "跳过 ✕" : "关闭 ✕";
      break;
    case Format::Splash:
      text = std::to_string(secs) + "秒";
      break;
    default:
      text = secs > 0 ? "广告 " + std::to_string(secs) + "秒" : "广告";
      break;
  }
  view.countdown->text = text;
}

void AdOverlay::Update() {
  const float dt = GetApp().DeltaTime();
  for (size_t i = 0; i < views_.size(); ++i) {
    View& view = views_[i];
    const Format format = static_cast<Format>(i);
    AdsStandin* network = AdsStandin::Current();
    const bool showing = network && network->IsShowing(format);
    // Strips have no countdown, and an ad that the network no longer shows stands still.
    if (!FullScreenFormat(format) || !showing || view.shown.seconds <= 0) continue;
    // Entered only with time left, so the end below is reached once for each ad, in the frame that
    // crosses zero.
    if (view.left > 0) {
      view.left -= dt;
      WriteCountdown(view);
      // The splash ends by itself; so does a video or interstitial nobody can see.
      if (view.left <= 0 && (format == Format::Splash || !view.root)) {
        // Reported as watched, since the countdown ran out. The network is told before the view
        // goes, as in Close.
        network->Dismiss(format, true);
        Remove(format);
      }
    }
  }
}

}  // namespace desktop
