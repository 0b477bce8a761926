// Lookup of the game's message table (the configuration loader's langXML) with numbered
// arguments put into the text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Language {
 public:
  // The message table GetLang reads (message id to format text; null: none). Its keeper, the
  // configuration loader, lends it and clears it when it goes.
  static const std::map<int32_t, std::string>* table;

  // langXML[id] with "{0}", "{1}" ... replaced by the arguments ("{{" and "}}" are braces,
  // "{0,5}" pads); "" when the table has no such id. A place without an argument stays as it is.
  static std::string GetLang(int32_t id, const std::vector<std::string>& args = {});
  // The language of the texts.
  static std::string GetNowLangue() { return "zh"; }

  // Composite formatting of one text.
  static std::string Format(const std::string& format, const std::vector<std::string>& args);
};
