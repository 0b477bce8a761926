/*
 * Scales the interface to the screen, finds the element under a point and turns one touch at a
 * time into press, drag and click calls. Each frame Update hands text events to the focused field
 * and then follows the touch, but only on the canvas that the UiContext names as current. Raycast
 * finds the top graphic and TargetAt climbs from it to a handler. The pressed, dragged and focused
 * elements live in the shared UiContext, while the finger and its positions are kept here.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiContext.h"

namespace engine::ui {

// owner_ is null when Awake never ran. If the current canvas goes, the longest registered one left
// takes over.
Canvas::~Canvas() {
  if (!owner_) return;
  std::erase(owner_->canvases, this);
  if (owner_->canvas == this)
    owner_->canvas = owner_->canvases.empty() ? nullptr : owner_->canvases.front();
}

// The first canvas becomes current; later ones wait in the list.
void Canvas::Awake() {
  owner_ = &Ui();
  owner_->canvases.push_back(this);
  if (!owner_->canvas) owner_->canvas = this;
}

UiContext& Canvas::Ui() const {
  return engine::ui::Ui(GetApp());
}

// Mixes the two ratios as logarithms, so halving and doubling cancel out. For ratios 0.5 and 1
// with an even mix, 2^-0.5 gives about 0.71. Sizes of zero or less return 1, which keeps the
// result usable as a divisor.
float Canvas::ScaleFactorFor(float width, float height) const {
  if (width <= 0 || height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  const float lw = std::log2(width / referenceResolution.x);
  const float lh = std::log2(height / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::ScaleFactor() const {
  return ScaleFactorFor(static_cast<float>(GetApp().ScreenWidth()),
                        static_cast<float>(GetApp().ScreenHeight()));
}

// Matching the width of a 1440 reference, a 1080 × 1920 screen has scale 0.75 and size 1440 ×
// 2560.
Vec2 Canvas::Size() const {
  const float s = ScaleFactor();
  return {static_cast<float>(GetApp().ScreenWidth()) / s,
          static_cast<float>(GetApp().ScreenHeight()) / s};
}

// Only scales, so pixels and canvas units must share their origin and y direction.
Vec2 Canvas::ScreenToCanvas(Vec2 pixels) const {
  return pixels * (1.f / ScaleFactor());
}

Vec2 Canvas::CanvasToScreen(Vec2 units) const {
  return units * ScaleFactor();
}

namespace {
// Walks parents before children and overwrites best on each hit, so the last match, the one on
// top, wins.
struct Walk {
  Vec2 point;
  RaycastHit best;

  void Visit(const Object& obj, const Placement& parent, Rect clip, bool interactable) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    Placement here = parent;
    if (const auto* rt = obj.GetComponent<RectTransform>(); rt && !obj.GetComponent<Canvas>())
      here = rt->PlaceIn(parent);
    if (const auto* group = obj.GetComponent<CanvasGroup>()) {
      if (!group->blocksRaycasts) return;
      interactable = interactable && group->interactable;
    }
    const Rect world = here.World();
    if (obj.GetComponent<RectMask>()) clip = clip.Intersect(world);
    for (const auto& c : obj.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled || !g->raycastTarget) continue;
      // A hit that is not interactable is recorded too, so it still blocks whatever lies beneath
      // it.
      if (world.Contains(point) && clip.Contains(point)) best = {g, interactable};
    }
    obj.ForEachChild([&](const Object& child) { Visit(child, here, clip, interactable); });
  }
};
}  // namespace

RaycastHit Canvas::Raycast(Vec2 canvasPoint) const {
  Walk walk{canvasPoint, {}};
  const Placement root = PlacementOf(GetObject());
  // The starting clip is practically unbounded; only a RectMask narrows it.
  walk.Visit(GetObject(), root, Rect{-1e9f, -1e9f, 2e9f, 2e9f}, true);
  return walk.best;
}

// The first enabled handler on the way up decides. If it is not interactable the result is null,
// and handlers above it are not tried.
PointerTarget* Canvas::TargetAt(Vec2 canvasPoint) const {
  RaycastHit hit = Raycast(canvasPoint);
  if (!hit.graphic) return nullptr;
  for (const Object* o = &hit.graphic->GetObject(); o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      auto* t = dynamic_cast<PointerTarget*>(c.get());
      if (!t || !t->enabled) continue;
      return hit.interactable && t->IsInteractable() ? t : nullptr;
    }
    if (o == &GetObject()) break;
  }
  return nullptr;
}

void Canvas::Update() {
  // A canvas waiting behind the one on screen takes no input.
  if (owner_ && owner_->canvas != this) return;
  HandleText();
  HandlePointer();
}

void Canvas::HandleText() {
  UiContext& ui = Ui();
  const auto& events = GetApp().GetInput().TextEvents();
  if (!ui.focused || events.empty()) return;
  for (const TextEvent& e : events) {
    // Handling an event may drop the focus, so it is checked before each one.
    if (!ui.focused) break;
    ui.focused->OnTextEvent(e);
  }
}

void Canvas::HandlePointer() {
  UiContext& ui = Ui();
  const Input& input = GetApp().GetInput();
  const Touch* touch = nullptr;
  // Takes the first touch when idle, then follows only that finger until it ends.
  for (const Touch& t : input.Touches()) {
    if (!tracking_ || t.fingerId == finger_) {
      touch = &t;
      break;
    }
  }
  if (!touch) {
    if (tracking_) {
      // The touch vanished without an end: let go of everything.
      PointerEvent ev{lastPosition_, {}, pressPosition_};
      if (ui.dragging) ui.dragging->OnEndDrag(ev);
      if (ui.pressed) ui.pressed->OnPointerUp(ev);
      ui.pressed = ui.dragging = nullptr;
      tracking_ = false;
    }
    return;
  }
  const Vec2 p = ScreenToCanvas(touch->position);
  const bool began = !tracking_;
  if (began) {
    // A touch we have not seen: it went down now (or went down and up within one frame).
    tracking_ = true;
    finger_ = touch->fingerId;
    pressPosition_ = lastPosition_ = p;
    ui.pressed = TargetAt(p);
    ui.dragging = nullptr;
    InputField* field = ui.pressed ? dynamic_cast<InputField*>(ui.pressed) : nullptr;
    // A press anywhere but on the focused field ends its editing. The focus is cleared first, so
    // code run by the call already sees none.
    if (ui.focused && ui.focused != field) {
      InputField* old = ui.focused;
      ui.focused = nullptr;
      old->DeactivateInputField();
    }
    if (ui.pressed) ui.pressed->OnPointerDown({p, {}, p});
  }
  PointerEvent ev{p, p - lastPosition_, pressPosition_};
  lastPosition_ = p;

  if (!began && touch->phase == TouchPhase::Moved) {
    // The threshold is in screen pixels: 10 units at scale 0.75 are 7.5 pixels, still short of 8.
    if (!ui.dragging && Vec2::Distance(p, pressPosition_) * ScaleFactor() >= dragThresholdPixels) {
      PointerTarget* drag = nullptr;
      // The pressed handler has first claim on the drag. Otherwise the search climbs from where
      // the touch went down, so dragging on a button can move a scrolling parent.
      if (ui.pressed && ui.pressed->HandlesDrag()) {
        drag = ui.pressed;
      } else if (RaycastHit hit = Raycast(pressPosition_); hit.graphic && hit.interactable) {
        for (const Object* o = &hit.graphic->GetObject(); o && !drag; o = o->Parent()) {
          for (const auto& c : o->Components()) {
            auto* t = dynamic_cast<PointerTarget*>(c.get());
            if (t && t->HandlesDrag() && t->IsInteractable()) {
              drag = t;
              break;
            }
          }
        }
      }
      if (drag) {
        // Losing the drag releases the pressed element, and with ui.pressed null it gets no click
        // at the end.
        if (ui.pressed && ui.pressed != drag) {
          ui.pressed->OnPointerUp(ev);
          ui.pressed = nullptr;
        }
        ui.dragging = drag;
        // The first delta covers all movement since the press, so the distance spent on the
        // threshold is not lost.
        drag->OnBeginDrag({p, p - pressPosition_, pressPosition_});
      }
    } else if (ui.dragging) {
      ui.dragging->OnDrag(ev);
    }
  }

  if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) {
    const bool cancelled = touch->phase == TouchPhase::Canceled;
    PointerTarget* pressed = ui.pressed;
    if (ui.dragging) {
      PointerTarget* d = ui.dragging;
      ui.dragging = nullptr;
      d->OnEndDrag(ev);
    }
    // OnEndDrag may have changed the press, so it is released only if it is still the same
    // element.
    if (pressed && ui.pressed == pressed) {
      ui.pressed = nullptr;
      pressed->OnPointerUp(ev);
      // A click: released over the element that was pressed.
      if (!cancelled && ui.pressed == nullptr && TargetAt(p) == pressed)
        pressed->OnPointerClick(ev);
    }
    ui.pressed = nullptr;
    tracking_ = false;
    finger_ = -1;
  }
}

}  // namespace engine::ui
