/*
 * Reads the base addresses from the running App's settings on each call, giving an empty string
 * without an App, and keeps the derived addresses as class-level values that last until
 * ResetClassValues.
 */
#include "game/config/globalData.h"

#include "engine/App.h"

std::string globalData::lang = "zh";
std::string globalData::_nowResUrl;
std::string globalData::_webUrl;
int32_t globalData::allowMinVerGameJson = 1;

std::string globalData::formalUrl() {
  engine::App* app = engine::App::Current();
  return app ? app->SettingString("formalUrl") : "";
}

std::string globalData::defaultResUrl() {
  engine::App* app = engine::App::Current();
  std::string url = app ? app->SettingString("_resUrl") : "";
  // "http://host/" and "http://host" name the same base.
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

void globalData::ResetClassValues() {
  lang = "zh";
  _nowResUrl.clear();
  _webUrl.clear();
  allowMinVerGameJson = 1;
}
