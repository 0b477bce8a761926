// The anchored rectangle of an interface element, in canvas units with y up: anchors (fractions
// of the parent's rectangle), a pivot, the pivot's offset from the anchors and the size beyond
// the anchors. The object's local scale scales the element about its pivot.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  float XMax() const { return x + w; }
  float YMax() const { return y + h; }
  // The overlap of two rectangles (empty when they do not meet).
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

// Where an element sits on the canvas: its rectangle in its own units and the mapping of those
// units onto the canvas (canvas point = origin + local point × scale).
struct Placement {
  Rect rect;
  Vec2 origin{0, 0};
  Vec2 scale{1, 1};
  Rect World() const {
    return {origin.x + rect.x * scale.x, origin.y + rect.y * scale.y, rect.w * scale.x,
            rect.h * scale.y};
  }
  Vec2 ToWorld(Vec2 p) const { return {origin.x + p.x * scale.x, origin.y + p.y * scale.y}; }
  Vec2 ToLocal(Vec2 p) const {
    return {scale.x != 0 ? (p.x - origin.x) / scale.x : 0,
            scale.y != 0 ? (p.y - origin.y) / scale.y : 0};
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Stretches the element over its parent (anchors 0..1, no offset, no extra size).
  void Stretch();

  // The rectangle inside a parent rectangle, in the parent's units.
  Rect RectIn(const Rect& parent) const;
  // The placement inside a parent placement (the object's local scale applied about the pivot).
  Placement PlaceIn(const Placement& parent) const;
  // The placement on the canvas, walking up to the canvas (or the whole canvas for a root).
  Placement GetPlacement() const;
  // Rectangle on the canvas.
  Rect WorldRect() const { return GetPlacement().World(); }
  // Own rectangle (as RectIn of the parent's rectangle), and its size.
  Rect GetRect() const { return GetPlacement().rect; }
  Vec2 Size() const {
    Rect r = GetRect();
    return {r.w, r.h};
  }
  // Sets the size along one axis, keeping the anchors (sizeDelta = size − anchor span).
  void SetSizeWithCurrentAnchors(int axis, float size);
};

// The placement an object's children are laid out in: its RectTransform's, the whole canvas for
// the canvas object, else the parent's.
Placement PlacementOf(const Object& obj);

}  // namespace engine::ui
