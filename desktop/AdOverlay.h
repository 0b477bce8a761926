// The desktop's drawing of the ad network stand-in's ads over the game: a labelled ad card for
// each ad shown (full screen for videos, interstitials and the splash; a strip for the banner; a
// card at its place for the native ad) with its countdown and a close button. Clicking the card
// counts a click; closing a rewarded video before its countdown ends forfeits the reward.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "bridge/standin/AdsStandin.h"
#include "engine/Component.h"

namespace engine {
class App;
class Object;
namespace ui {
class Text;
}
}  // namespace engine

namespace desktop {

class AdOverlay : public engine::Component {
 public:
  using Format = bridge::standin::AdsStandin::Format;
  using Presentation = bridge::standin::AdsStandin::Presentation;

  // Puts the overlay into the App's scene and makes the ad stand-in show its ads through it.
  static AdOverlay& Install(engine::App& app);

  void Update() override;
  void OnDestroy() override;

  // The view of a format on screen, or null.
  engine::Object* ViewOf(Format format) const;
  // Seconds left on the countdown of a format's ad (0 when none or ended).
  float SecondsLeft(Format format) const;

  // The stand-in's hooks.
  void Present(const Presentation& p);
  void Remove(Format format);

 private:
  struct View {
    engine::Object* root = nullptr;
    engine::ui::Text* countdown = nullptr;
    engine::ui::Text* closeLabel = nullptr;
    Presentation shown;
    float left = 0;
  };
  View& ViewFor(Format f) { return views_[static_cast<size_t>(f)]; }
  const View& ViewFor(Format f) const { return views_[static_cast<size_t>(f)]; }
  void Close(Format format);
  void WriteCountdown(View& view);

  std::array<View, bridge::standin::AdsStandin::kFormatCount> views_;
  // Shared with the stand-in's hooks: cleared when the overlay goes, so they do nothing after.
  std::shared_ptr<AdOverlay*> self_;
};

}  // namespace desktop
