// Builds interface objects from the layout JSON of data/ui/uimain.ui. An element is
//   {"name", "active", "anchorMin", "anchorMax", "anchor", "stretch", "pivot", "pos", "size",
//    "scale", "components": [{"type": "Image" | "Text" | "Button" | ...}], "children": [...]}
// and the file is {"root": element, "panels": [element, ...]}, one entry per panel.
// Rect keys: "stretch": true fills the parent; "anchor" sets both anchors; "pos" is the anchored
// position and "size" the size delta (the size itself for equal anchors). Components and keys:
//   Image        sprite, atlas, color "#rrggbb[aa]", imageType simple|sliced|filled, fill,
//                nativeSize, radius, shadow, shadowBlur, shadowOffset, shadowColor, raycast
//   Text         text, fontSize, color, align (upperLeft … lowerRight, center), wrap, bold,
//                rich, lineSpacing, shadow, raycast
//   Button       interactable, pressScale        Toggle     isOn, graphic (element name)
//   Slider       value, min, max, wholeNumbers, fill, handle (element names), interactable
//   InputField   textComponent, placeholder (element names), limit, contentType
//                standard|integer|decimal|alphanumeric
//   CanvasGroup  alpha, interactable, blocksRaycasts
//   ContentSizeFitter  horizontal, vertical: preferred|unconstrained
//   ScrollRect   content, viewport (element names), inertia
//   RectMask     (no keys)                       Canvas     reference, match
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class App;
class Object;
}  // namespace engine

namespace engine::ui {

// Creates the object tree of an element (or of a whole layout file: its root with every panel
// under it) below parent (the scene root when null). Sprites are taken by name from the
// registered atlases; a missing sprite is logged and leaves the image without a picture.
// Null, with *error set and nothing left in the scene, when the layout is malformed.
Object* BuildLayout(App& app, const nlohmann::json& layout, Object* parent, std::string* error);

// The panel entry of that name in a layout file, or null.
const nlohmann::json* FindPanelLayout(const nlohmann::json& layoutFile, const std::string& name);

}  // namespace engine::ui
