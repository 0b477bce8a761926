/*
 * Finds elements by name in the interface's layout JSON, of which one parsed copy is kept for the
 * whole process. Layout gets the tree from Document, picks the panel and then searches below it
 * with FindElement.
 */
#include "game/app/PanelTemplate.h"

#include <functional>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/ui/LayoutBuilder.h"
#include "game/config/WWWRoot.h"

// Searches depth first, a parent before its children, so the first match in document order wins.
// The pointer leads into the given tree and is valid only as long as that tree.
const nlohmann::json* PanelTemplate::FindElement(const nlohmann::json& element,
                                                 const std::string& name) {
  if (!element.is_object()) return nullptr;
  if (element.value("name", std::string()) == name) return &element;
  if (auto kids = element.find("children"); kids != element.end() && kids->is_array())
    for (const auto& kid : *kids)
      if (const nlohmann::json* found = FindElement(kid, name)) return found;
  return nullptr;
}

const nlohmann::json& PanelTemplate::Document(engine::App& app, const std::string* text) {
  struct Parsed {
    size_t hash = 0;
    size_t size = 0;
    nlohmann::json doc;
  };
  static Parsed parsed;
  std::string own;
  if (!text) {
    if (WWWRoot::inst)
      if (auto bundle = WWWRoot::inst->Get("ui/uimain.ui"); bundle && !bundle->Failed())
        own = bundle->text();
    if (own.empty())
      own = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui").value_or("");
    text = &own;
  }
  const size_t hash = std::hash<std::string>{}(*text);
  // Hash and size stand in for the text, which is not kept. A changed text replaces the tree in
  // place, so pointers taken from the earlier one must not be held.
  if (parsed.doc.is_null() || hash != parsed.hash || text->size() != parsed.size) {
    // With exceptions off, malformed text yields a discarded value, which is not null, so the same
    // text is not parsed again.
    parsed.doc = nlohmann::json::parse(*text, nullptr, false);
    parsed.hash = hash;
    parsed.size = text->size();
  }
  return parsed.doc;
}

std::optional<nlohmann::json> PanelTemplate::Layout(engine::App& app, const std::string& panelName,
                                                    const std::string& elementName) {
  const nlohmann::json& doc = Document(app);
  const nlohmann::json* panel = engine::ui::FindPanelLayout(doc, panelName);
  const nlohmann::json* element = panel ? FindElement(*panel, elementName) : nullptr;
  if (!element) return std::nullopt;
  // Returned as a copy, so it outlives a later reparse.
  return *element;
}
