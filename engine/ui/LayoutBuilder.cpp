/*
 * Turns layout JSON into live objects in two passes. BuildElement walks the tree depth first,
 * creating each object with its RectTransform, then its components, then its children; settings
 * that name other elements are queued as fixups, because those elements may not exist yet.
 * BuildLayout runs the queue once the whole tree stands. A malformed value anywhere throws
 * BuildError through Fail, and BuildLayout alone catches it, so the helpers in between need no
 * error returns.
 */
#include "engine/ui/LayoutBuilder.h"

#include <spdlog/spdlog.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBehaviour.h"

namespace engine::ui {

namespace {

using nlohmann::json;

// Not derived from std::exception, so BuildLayout can tell a layout mistake, whose message is
// passed on as it is, from an exception thrown by a library.
struct BuildError {
  std::string message;
};

// Being noreturn lets value-returning helpers end in a call to this without a return statement.
// The text reads like "UIMain/Shop Image: ...", with the element path first.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw BuildError{where + ": " + what};
}

// The fallback stands in only for an absent key; a key that is there with the wrong type, null
// included, fails the build. The other readers keep the same rule, so a typing mistake in a value
// is reported and not silently replaced by a default.
Vec2 ReadVec2(const json& e, const char* key, Vec2 fallback, const std::string& where) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    Fail(where, std::string("\"") + key + "\" must be two numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

float ReadFloat(const json& e, const char* key, float fallback, const std::string& where) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  // Integers pass as well as fractions, so 12 and 12.0 read alike.
  if (!it->is_number()) Fail(where, std::string("\"") + key + "\" must be a number");
  return it->get<float>();
}

bool ReadBool(const json& e, const char* key, bool fallback, const std::string& where) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  if (!it->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

std::string ReadString(const json& e, const char* key, const std::string& fallback,
                       const std::string& where) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be text");
  return it->get<std::string>();
}

Color ReadColor(const json& e, const char* key, Color fallback, const std::string& where) {
  auto it = e.find(key);
  if (it == e.end()) return fallback;
  const std::string s = it->is_string() ? it->get<std::string>() : "";
  // Quotes are part of a tag's syntax, not of a layout's value.
  auto c = s.find('"') == std::string::npos ? RichText::ParseColor(s) : std::nullopt;
  // Whatever the colour parser turns down ends here, with the key named in the message.
  if (!c) Fail(where, std::string("\"") + key + "\" must be a colour #rrggbb or #rrggbbaa");
  return *c;
}

// The match is exact and case-sensitive. Short forms share a value with the long ones: "upper" and
// "upperCenter" both give UpperCenter, and "left" gives MiddleLeft.
TextAnchor ReadAlign(const std::string& s, const std::string& where) {
  static const std::pair<const char*, TextAnchor> kNames[] = {
      {"upperLeft", TextAnchor::UpperLeft},     {"upper", TextAnchor::UpperCenter},
      {"upperCenter", TextAnchor::UpperCenter}, {"upperRight", TextAnchor::UpperRight},
      {"left", TextAnchor::MiddleLeft},         {"middleLeft", TextAnchor::MiddleLeft},
      {"center", TextAnchor::MiddleCenter},     {"middleCenter", TextAnchor::MiddleCenter},
      {"right", TextAnchor::MiddleRight},       {"middleRight", TextAnchor::MiddleRight},
      {"lowerLeft", TextAnchor::LowerLeft},     {"lower", TextAnchor::LowerCenter},
      {"lowerCenter", TextAnchor::LowerCenter}, {"lowerRight", TextAnchor::LowerRight}};
  for (auto& [name, a] : kNames)
    if (s == name) return a;
  Fail(where, "unknown alignment \"" + s + "\"");
}

// Cross references (a slider's handle, a scroll view's content) resolve once the tree exists.
using Fixup = std::function<void()>;

// The search starts at the element that owns the component, so a reference reaches only into that
// element's own subtree. Callers skip empty names, which mean that the reference was not given.
Object* Resolve(Object& element, const std::string& name, const std::string& where) {
  Object* o = FindElement(element, name);
  if (!o) Fail(where, "no element \"" + name + "\" below it");
  return o;
}

// Does not return null: a missing element and an element without a T both fail, each with its own
// message, so fixups can store the result unchecked.
template <class T>
T* ResolveComponent(Object& element, const std::string& name, const std::string& where) {
  T* t = Resolve(element, name, where)->GetComponent<T>();
  if (!t) Fail(where, "element \"" + name + "\" lacks the component it is used as");
  return t;
}

// Adds one component and sets it from its keys. The component is attached before its keys are
// read, so a bad key leaves it half set; that is acceptable because the exception abandons the
// whole layout. Keys that no branch reads are ignored, while an unknown type fails.
void AddComponent(Object& obj, const json& c, const std::string& where,
                  std::vector<Fixup>& fixups) {
  if (!c.is_object()) Fail(where, "a component must be an object");
  const std::string type = ReadString(c, "type", "", where);
  // Prefixes each message with the element path and component type, for example "UIMain/Shop
  // Slider".
  const std::string at = where + " " + type;
  if (type == "Image") {
    auto& img = obj.AddComponent<Image>();
    img.color = ReadColor(c, "color", img.color, at);
    img.raycastTarget = ReadBool(c, "raycast", true, at);
    img.cornerRadius = ReadFloat(c, "radius", 0, at);
    img.shadow = ReadBool(c, "shadow", false, at);
    img.shadowBlur = ReadFloat(c, "shadowBlur", img.shadowBlur, at);
    img.shadowOffset = ReadVec2(c, "shadowOffset", img.shadowOffset, at);
    img.shadowColor = ReadColor(c, "shadowColor", img.shadowColor, at);
    img.fillAmount = ReadFloat(c, "fill", 1, at);
    img.borderScale = ReadFloat(c, "borderScale", 1, at);
    const std::string kind = ReadString(c, "imageType", "", at);
    // An absent imageType counts as simple, and any other spelling fails.
    if (kind == "sliced")
      img.type = ImageType::Sliced;
    else if (kind == "filled")
      img.type = ImageType::Filled;
    else if (!kind.empty() && kind != "simple")
      Fail(at, "unknown imageType \"" + kind + "\"");
    const std::string sprite = ReadString(c, "sprite", "", at);
    if (!sprite.empty()) {
      const std::string atlas = ReadString(c, "atlas", "", at);
      // A missing sprite only warns, so a layout still builds when an atlas is not loaded. When
      // the sprite is found and has a non-zero border, a simple image becomes sliced, even if the
      // layout spelled out "simple"; a filled one stays filled.
      if (!img.SetSprite(sprite, atlas))
        spdlog::warn("{}: sprite \"{}\" is in no loaded atlas", at, sprite);
      else if (img.type == ImageType::Simple && img.GetSprite()->border != std::array<int, 4>{})
        img.type = ImageType::Sliced;
      // Overrides the element's "size" and collapses its anchors, since the rect keys were applied
      // before the components. It needs the RectTransform that BuildElement adds first.
      if (ReadBool(c, "nativeSize", false, at)) img.SetNativeSize();
    }
  } else if (type == "Text") {
    auto& t = obj.AddComponent<Text>();
    t.text = ReadString(c, "text", "", at);
    t.fontSize = ReadFloat(c, "fontSize", t.fontSize, at);
    t.color = ReadColor(c, "color", Color::Rgb(0x333333), at);
    t.alignment = ReadAlign(ReadString(c, "align", "center", at), at);
    t.wrap = ReadBool(c, "wrap", true, at);
    t.bold = ReadBool(c, "bold", false, at);
    t.richText = ReadBool(c, "rich", true, at);
    t.lineSpacing = ReadFloat(c, "lineSpacing", 1, at);
    t.shadow = ReadBool(c, "shadow", false, at);
    // Off by default, unlike for an Image, so a label takes no touches unless the layout asks for
    // it.
    t.raycastTarget = ReadBool(c, "raycast", false, at);
  } else if (type == "Button") {
    auto& b = obj.AddComponent<Button>();
    b.interactable = ReadBool(c, "interactable", true, at);
    b.pressScale = ReadFloat(c, "pressScale", b.pressScale, at);
  } else if (type == "Toggle") {
    auto& t = obj.AddComponent<Toggle>();
    t.interactable = ReadBool(c, "interactable", true, at);
    const bool on = ReadBool(c, "isOn", false, at);
    const std::string graphic = ReadString(c, "graphic", "", at);
    // The strings are captured by value because they are locals of this call, which has returned
    // by the time the fixup runs; the object and component are captured by reference and must stay
    // where they are until then. The state is set after the graphic, so that SetIsOn runs with the
    // graphic in place.
    fixups.push_back([&obj, &t, on, graphic, at] {
      if (!graphic.empty()) t.graphic = Resolve(obj, graphic, at);
      t.SetIsOn(on, false);
    });
  } else if (type == "Slider") {
    auto& s = obj.AddComponent<Slider>();
    s.interactable = ReadBool(c, "interactable", true, at);
    s.minValue = ReadFloat(c, "min", 0, at);
    s.maxValue = ReadFloat(c, "max", 1, at);
    s.wholeNumbers = ReadBool(c, "wholeNumbers", false, at);
    // Read after "min", whose value is the default: a slider with min 10 and no "value" starts at
    // 10.
    const float value = ReadFloat(c, "value", s.minValue, at);
    const std::string fill = ReadString(c, "fill", "", at);
    const std::string handle = ReadString(c, "handle", "", at);
    // The range and wholeNumbers are already set when SetValue runs, and the fill and handle are
    // linked before UpdateVisuals is called.
    fixups.push_back([&obj, &s, value, fill, handle, at] {
      if (!fill.empty()) s.fillRect = ResolveComponent<RectTransform>(obj, fill, at);
      if (!handle.empty()) s.handleRect = ResolveComponent<RectTransform>(obj, handle, at);
      s.SetValue(value, false);
      s.UpdateVisuals();
    });
  } else if (type == "InputField") {
    auto& f = obj.AddComponent<InputField>();
    f.interactable = ReadBool(c, "interactable", true, at);
    // Read as a number and cut towards zero, so 12.7 becomes 12.
    f.characterLimit = static_cast<int>(ReadFloat(c, "limit", 0, at));
    const std::string kind = ReadString(c, "contentType", "standard", at);
    if (kind == "integer")
      f.contentType = ContentType::IntegerNumber;
    else if (kind == "decimal")
      f.contentType = ContentType::DecimalNumber;
    else if (kind == "alphanumeric")
      f.contentType = ContentType::Alphanumeric;
    else if (kind != "standard")
      Fail(at, "unknown contentType \"" + kind + "\"");
    const std::string text = ReadString(c, "textComponent", "", at);
    const std::string placeholder = ReadString(c, "placeholder", "", at);
    fixups.push_back([&obj, &f, text, placeholder, at] {
      if (!text.empty()) f.textComponent = ResolveComponent<Text>(obj, text, at);
      if (!placeholder.empty()) f.placeholder = Resolve(obj, placeholder, at);
      // Setting empty text refreshes the field without notifying: it blanks whatever text the
      // layout gave the text component and shows the placeholder, even if that element was marked
      // inactive.
      f.SetText("", false);
    });
  } else if (type == "CanvasGroup") {
    auto& g = obj.AddComponent<CanvasGroup>();
    g.alpha = ReadFloat(c, "alpha", 1, at);
    g.interactable = ReadBool(c, "interactable", true, at);
    g.blocksRaycasts = ReadBool(c, "blocksRaycasts", true, at);
  } else if (type == "ContentSizeFitter") {
    auto& f = obj.AddComponent<ContentSizeFitter>();
    // The fallback differs per axis: a fitter without keys fits its width to the preferred size
    // and leaves its height alone.
    auto mode = [&](const char* key, FitMode fallback) {
      const std::string v = ReadString(c, key, "", at);
      if (v.empty()) return fallback;
      if (v == "preferred") return FitMode::PreferredSize;
      if (v == "unconstrained") return FitMode::Unconstrained;
      Fail(at, std::string("\"") + key + "\" must be \"preferred\" or \"unconstrained\"");
    };
    f.horizontalFit = mode("horizontal", FitMode::PreferredSize);
    f.verticalFit = mode("vertical", FitMode::Unconstrained);
  } else if (type == "ScrollRect") {
    auto& s = obj.AddComponent<ScrollRect>();
    s.inertia = ReadBool(c, "inertia", true, at);
    const std::string content = ReadString(c, "content", "", at);
    const std::string viewport = ReadString(c, "viewport", "", at);
    // A name left out keeps the pointer the component started with.
    fixups.push_back([&obj, &s, content, viewport, at] {
      if (!content.empty()) s.content = ResolveComponent<RectTransform>(obj, content, at);
      if (!viewport.empty()) s.viewport = ResolveComponent<RectTransform>(obj, viewport, at);
    });
  } else if (type == "RectMask") {
    obj.AddComponent<RectMask>();
  } else if (type == "Canvas") {
    auto& canvas = obj.AddComponent<Canvas>();
    canvas.referenceResolution = ReadVec2(c, "reference", Canvas::kDefaultReference, at);
    canvas.matchWidthOrHeight = ReadFloat(c, "match", 0, at);
  } else {
    Fail(at.empty() ? where : at, "unknown component type \"" + type + "\"");
  }
}

// Builds one element and everything below it. The path holds the names of the ancestors and serves
// only for messages; the fixups list is shared by the whole tree, so nothing is resolved at this
// level.
Object& BuildElement(App& app, const json& e, Object* parent, const std::string& path,
                     std::vector<Fixup>& fixups) {
  if (!e.is_object()) Fail(path, "an element must be an object");
  auto nameIt = e.find("name");
  if (nameIt == e.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
    Fail(path, "an element needs a \"name\"");
  const std::string name = nameIt->get<std::string>();
  const std::string where = path.empty() ? name : path + "/" + name;
  Object& obj = *app.CreateObject(name, parent);
  // Added before the listed components, since some of them look it up while they are being set up.
  auto& rt = obj.AddComponent<RectTransform>();
  // The order sets which key wins: stretch first, then anchor, then the single keys, each falling
  // back on the value so far. For example, stretch with "size" [-40, 0] fills the parent less 40
  // units of width, and anchor [0.5, 1] with anchorMin [0, 1] spans 0 to 0.5 across.
  if (ReadBool(e, "stretch", false, where)) rt.Stretch();
  // The check for the key is needed because the empty fallback would otherwise overwrite the
  // anchors that stretch has just set.
  if (e.contains("anchor")) rt.anchorMin = rt.anchorMax = ReadVec2(e, "anchor", {}, where);
  rt.anchorMin = ReadVec2(e, "anchorMin", rt.anchorMin, where);
  rt.anchorMax = ReadVec2(e, "anchorMax", rt.anchorMax, where);
  rt.pivot = ReadVec2(e, "pivot", rt.pivot, where);
  rt.anchoredPosition = ReadVec2(e, "pos", rt.anchoredPosition, where);
  rt.sizeDelta = ReadVec2(e, "size", rt.sizeDelta, where);
  if (e.contains("scale")) {
    const float s = ReadFloat(e, "scale", 1, where);
    obj.localScale = {s, s, 1};
  }
  if (auto comps = e.find("components"); comps != e.end()) {
    if (!comps->is_array()) Fail(where, "\"components\" must be a list");
    for (const json& c : *comps) AddComponent(obj, c, where, fixups);
  }
  if (auto kids = e.find("children"); kids != e.end()) {
    if (!kids->is_array()) Fail(where, "\"children\" must be a list");
    for (const json& k : *kids) BuildElement(app, k, &obj, where, fixups);
  }
  // Applied after the components and children are built, but before the fixups run.
  obj.SetActive(ReadBool(e, "active", true, where));
  return obj;
}

}  // namespace

Object* BuildLayout(App& app, const nlohmann::json& layout, Object* parent, std::string* error) {
  std::vector<Fixup> fixups;
  Object* built = nullptr;
  Object& under = parent ? *parent : app.Root();
  // Children already under the parent come before this index, and the clean-up after a failure
  // starts from it, so they are left alone.
  const size_t before = under.ChildCount();
  bool failed = false;
  try {
    // The presence of "panels" is what marks a whole layout file; any other value is taken as a
    // single element.
    if (layout.is_object() && layout.contains("panels")) {
      const json& panels = layout["panels"];
      if (!panels.is_array()) Fail("layout", "\"panels\" must be a list");
      // Without a "root" entry the panels go under a stretched element named UIMain.
      json root = layout.value("root", json{{"name", "UIMain"}, {"stretch", true}});
      built = &BuildElement(app, root, parent, "", fixups);
      // Panels follow the root's own children, in file order, and take the root's name as the
      // start of their path.
      for (const json& p : panels) BuildElement(app, p, built, built->Name(), fixups);
    } else {
      built = &BuildElement(app, layout, parent, "", fixups);
    }
    // Runs inside the try, so a name that cannot be resolved fails the whole layout just as a bad
    // key does.
    for (auto& f : fixups) f();
  } catch (const BuildError& e) {
    failed = true;
    if (error) *error = e.message;
  } catch (const std::exception& e) {
    failed = true;
    // Covers what the JSON library and other calls throw. The error text is written only on
    // failure, so callers should test the returned pointer and not the string.
    if (error) *error = std::string("layout cannot be read: ") + e.what();
  }
  if (failed) {
    // Nothing half-built stays in the scene.
    for (size_t i = before; i < under.ChildCount(); ++i) app.Destroy(under.Child(i));
    return nullptr;
  }
  return built;
}

// The result points into layoutFile and is valid only while that document lives unchanged. With
// duplicate names the first entry wins, and a file without a "panels" list gives null.
const nlohmann::json* FindPanelLayout(const nlohmann::json& layoutFile, const std::string& name) {
  if (!layoutFile.is_object()) return nullptr;
  auto panels = layoutFile.find("panels");
  if (panels == layoutFile.end() || !panels->is_array()) return nullptr;
  for (const auto& p : *panels)
    if (p.is_object() && p.value("name", "") == name) return &p;
  return nullptr;
}

}  // namespace engine::ui
