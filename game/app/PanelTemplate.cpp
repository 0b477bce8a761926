#include "game/app/PanelTemplate.h"

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/ui/LayoutBuilder.h"
#include "game/config/WWWRoot.h"

const nlohmann::json* PanelTemplate::FindElement(const nlohmann::json& element,
                                                 const std::string& name) {
  if (!element.is_object()) return nullptr;
  if (element.value("name", std::string()) == name) return &element;
  if (auto kids = element.find("children"); kids != element.end() && kids->is_array())
    for (const auto& kid : *kids)
      if (const nlohmann::json* found = FindElement(kid, name)) return found;
  return nullptr;
}

std::optional<nlohmann::json> PanelTemplate::Layout(engine::App& app, const std::string& panelName,
                                                    const std::string& elementName) {
  std::string text;
  if (WWWRoot::inst)
    if (auto bundle = WWWRoot::inst->Get("ui/uimain.ui"); bundle && !bundle->Failed())
      text = bundle->text();
  if (text.empty())
    text = engine::files::ReadAll(app.PackagedDataPath() + "/ui/uimain.ui").value_or("");
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* panel = engine::ui::FindPanelLayout(doc, panelName);
  const nlohmann::json* element = panel ? FindElement(*panel, elementName) : nullptr;
  if (!element) return std::nullopt;
  return *element;
}
