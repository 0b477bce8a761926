// An SDK's id of this install as its stand-in keeps it: made at random once and kept in a file
// of the data folder, as 32 lower-case hexadecimal characters or as a random (version 4) UUID,
// the form the analytics clients give their distinct and device ids.
#pragma once

#include <string>

namespace bridge::standin {

class InstallId {
 public:
  enum class Form { Hex, Uuid };

  // A new random id ("" when no random bytes could be had).
  static std::string Make(Form form = Form::Hex);
  // The id kept at path, or a new one written there (not kept when path is "").
  static std::string Kept(const std::string& path, Form form = Form::Hex);
  // Whether the text is such an id.
  static bool IsId(const std::string& text, Form form = Form::Hex);
};

}  // namespace bridge::standin
