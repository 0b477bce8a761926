/*
 * Turns anchors, pivot, offset and size into a rectangle, and chains those rectangles up the
 * object tree into a place on the canvas. GetPlacement asks PlacementOf about the parent, which
 * comes back to GetPlacement one level up, until a canvas or the top of the tree ends the walk.
 * Nothing is cached, so a changed ancestor shows in the next call.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiContext.h"

namespace engine::ui {

namespace {
// Outside any canvas: the canvas of the App, else the reference size.
Placement AppCanvasPlacement() {
  if (UiContext* ui = CurrentUi(); ui && ui->canvas) {
    Vec2 size = ui->canvas->Size();
    return Placement{{0, 0, size.x, size.y}, {0, 0}, {1, 1}};
  }
  return Placement{
      {0, 0, Canvas::kDefaultReference.x, Canvas::kDefaultReference.y}, {0, 0}, {1, 1}};
}
}  // namespace

Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
  // Rectangles that miss each other get zero size, not negative: spans 0..10 and 20..30 give x 20,
  // w 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Rect RectTransform::RectIn(const Rect& p) const {
  const float ax0 = p.x + anchorMin.x * p.w, ax1 = p.x + anchorMax.x * p.w;
  const float ay0 = p.y + anchorMin.y * p.h, ay1 = p.y + anchorMax.y * p.h;
  // Anchors 0..1 in a parent 200 wide with sizeDelta.x -20 give w 180; a centred pivot then puts x
  // at 10.
  const float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
  const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Placement RectTransform::PlaceIn(const Placement& parent) const {
  Placement out;
  out.rect = RectIn(parent.rect);
  const Vec3 s = GetObject().localScale;
  const Vec2 q{out.rect.x + out.rect.w * pivot.x, out.rect.y + out.rect.h * pivot.y};
  // Keeps the pivot still: with q.x 100 and scale 0.5 under an unscaled parent at 0, the origin is
  // 50, and 50 + 100 × 0.5 = 100.
  out.origin = {parent.origin.x + q.x * parent.scale.x * (1 - s.x),
                parent.origin.y + q.y * parent.scale.y * (1 - s.y)};
  out.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  return out;
}

Placement RectTransform::GetPlacement() const {
  const Object& obj = GetObject();
  if (obj.GetComponent<Canvas>()) return PlacementOf(obj);
  const Object* parent = obj.Parent();
  return PlaceIn(parent ? PlacementOf(*parent) : AppCanvasPlacement());
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect parent = GetObject().Parent() ? PlacementOf(*GetObject().Parent()).rect : Rect{};
  if (axis == 0)
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parent.w;
  else
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parent.h;
}

Placement PlacementOf(const Object& obj) {
  // The canvas test must come first: GetPlacement of a canvas object calls back here, and the two
  // would otherwise recurse without end.
  if (const Canvas* canvas = obj.GetComponent<Canvas>()) {
    Vec2 size = canvas->Size();
    return Placement{{0, 0, size.x, size.y}, {0, 0}, {1, 1}};
  }
  if (const auto* rt = obj.GetComponent<RectTransform>()) return rt->GetPlacement();
  if (obj.Parent()) return PlacementOf(*obj.Parent());
  return AppCanvasPlacement();
}

}  // namespace engine::ui
