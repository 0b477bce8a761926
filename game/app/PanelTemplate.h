// The layout of an element template inside a panel (a list's row, a wallet tier), read from the
// interface resource the interface was built from, for panels that make their rows from it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {
class App;
}

class PanelTemplate {
 public:
  // The layout of the element of that name below the panel of that name, from the interface
  // resource the resource queue loaded, else the packaged one; none when neither has it.
  static std::optional<nlohmann::json> Layout(engine::App& app, const std::string& panelName,
                                              const std::string& elementName);
  // The interface resource itself, parsed once for as long as its text stays the same (the
  // interface is built from it and its lists make their rows from it: parsing it is a frame's
  // worth of work). Null text gives the resource queue's, else the packaged file.
  static const nlohmann::json& Document(engine::App& app, const std::string* text = nullptr);
  // The element of that name in a layout tree (the tree itself included), or null.
  static const nlohmann::json* FindElement(const nlohmann::json& element, const std::string& name);
};
