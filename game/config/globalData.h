// Address settings of the whole game: the game server's base address and the CDN addresses,
// read from the build settings of the running App (the command line and the embedded services
// may override them), and the addresses the configuration loader derives from them.
#pragma once

#include <cstdint>
#include <string>

class globalData {
 public:
  // Language code, the first part of the language-and-platform key.
  static std::string lang;
  // Resource address in use: the CDN base + "/zh" + the key from its third character on.
  static std::string _nowResUrl;
  // Web address, replaced by the configuration's webUrl when that is not empty.
  static std::string _webUrl;
  // Lowest version of a cached configuration document that is still taken.
  static int32_t allowMinVerGameJson;

  // Base of every game server request; nothing replaces it at run time.
  static std::string formalUrl();
  // Base of every CDN address (the setting "_resUrl").
  static std::string defaultResUrl();
  static const std::string& resUrl() { return _nowResUrl; }
  static const std::string& webUrl() { return _webUrl; }

  // Puts the class-level values back to their first values (a new run).
  static void ResetClassValues();
};
