// Read-only checks of the folders and files the desktop game is about to use: the data folder
// (made when it is missing, as the game would) and the embedded services' database. Each
// problem is one line naming the file, the cause and what to do; nothing found is changed.
#pragma once

#include <optional>
#include <string>

namespace desktop {

class DataFolderCheck {
 public:
  // The folder exists (or could be made) and can be written; else the line to print.
  static std::optional<std::string> WritableFolder(const std::string& dir);
  // The stand-in services' SQLite file, when there is one, can be read and written and starts
  // like an SQLite database; else the line to print. A damaged file is left as it is.
  static std::optional<std::string> ServicesDatabase(const std::string& path);
};

}  // namespace desktop
