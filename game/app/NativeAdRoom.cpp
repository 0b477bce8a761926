#include "game/app/NativeAdRoom.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"

namespace {

engine::ui::Rect Union(const engine::ui::Rect& a, const engine::ui::Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.XMax(), b.XMax()), y1 = std::max(a.YMax(), b.YMax());
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Draws(const engine::Object& o) {
  return o.GetComponent<engine::ui::Image>() || o.GetComponent<engine::ui::Text>();
}

}  // namespace

NativeAdRoom* NativeAdRoom::Keep(engine::Object* element, std::vector<std::string> ignore) {
  if (!element || !element->GetComponent<engine::ui::RectTransform>()) return nullptr;
  NativeAdRoom* room = element->GetComponent<NativeAdRoom>();
  if (!room) room = &element->AddComponent<NativeAdRoom>();
  room->ignore_ = std::move(ignore);
  return room;
}

float NativeAdRoom::AdTopFraction() {
  return CVemora::instance ? CVemora::instance->NativeHeightFraction() : 0.f;
}

void NativeAdRoom::Start() {
  Fit();
}

void NativeAdRoom::Update() {
  // The screen may change its shape (a window resized): cheap enough to follow every frame.
  Fit();
}

void NativeAdRoom::Fit() {
  engine::Object& self = GetObject();
  auto* rt = self.GetComponent<engine::ui::RectTransform>();
  if (!rt || !self.Parent()) return;
  if (!based_) {
    basePos_ = rt->anchoredPosition;
    based_ = true;
  }
  rt->anchoredPosition = basePos_;
  const engine::ui::Rect parent = engine::ui::PlacementOf(*self.Parent()).rect;
  const engine::ui::Rect own = rt->RectIn(parent);
  // What must fit, at full size and in its place: the element itself when it draws, else its
  // visible children (their own pop-in scales left out).
  engine::ui::Rect box = Draws(self) ? own : engine::ui::Rect{};
  self.ForEachChild([&](const engine::Object& child) {
    if (!child.ActiveSelf()) return;
    if (std::find(ignore_.begin(), ignore_.end(), child.Name()) != ignore_.end()) return;
    if (auto* c = child.GetComponent<engine::ui::RectTransform>()) box = Union(box, c->RectIn(own));
  });
  float scale = 1, shift = 0;
  const float adTop = AdTopFraction();
  if (adTop > 0 && box.h > 0) {
    const float bottom = parent.y + adTop * parent.h + kGapAboveAd;
    const float top = parent.YMax() - kTopMargin;
    const float room = top - bottom;
    if (room > 0) scale = std::clamp(room / box.h, 0.f, 1.f);
    // Scaled about the element's pivot, then moved up (or down) just enough to be in the room.
    const float pivotY = own.y + own.h * rt->pivot.y;
    const float y0 = pivotY + (box.y - pivotY) * scale;
    const float y1 = pivotY + (box.YMax() - pivotY) * scale;
    if (y0 < bottom)
      shift = bottom - y0;
    else if (y1 > top)
      shift = top - y1;
  }
  self.localScale = {scale, scale, 1};
  rt->anchoredPosition = {basePos_.x, basePos_.y + shift};
}
