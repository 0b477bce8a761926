// An SDK's id of this install as its stand-in keeps it: 32 lower-case hexadecimal characters,
// made at random once and kept in a file of the data folder.
#pragma once

#include <string>

namespace bridge::standin {

class InstallId {
 public:
  // A new random id ("" when no random bytes could be had).
  static std::string Make();
  // The id kept at path, or a new one written there (not kept when path is "").
  static std::string Kept(const std::string& path);
  // Whether the text is such an id.
  static bool IsId(const std::string& text);
};

}  // namespace bridge::standin
