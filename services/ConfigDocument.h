// The configuration document the CDN serves (zh_android/game.json), as the operator console edits
// it: checked by the game's own reader before it is taken, its "ver" raised on every save, and
// every replaced version kept beside it (zh_android/history/game.<ver>.json, which the CDN does
// not serve).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

class ConfigDocument {
 public:
  // The game's reading of a document: "" when the game takes it, else why it refuses it.
  using Check = std::function<std::string(const std::string& text)>;

  ConfigDocument(std::string cdnDir, Check check);

  std::optional<std::string> Current() const;
  // The "ver" of the document in place (0 when it has none).
  int CurrentVersion() const;
  // The versions kept, newest first.
  std::vector<int> KeptVersions() const;
  std::optional<std::string> Kept(int version) const;

  // Checks the text and puts it in place with "ver" one above the document it replaces, keeping
  // that one; the new version, or nullopt with the reason in error.
  std::optional<int> Save(const std::string& text, std::string& error);

 private:
  std::string Path() const;
  std::string HistoryDir() const;

  std::string cdnDir_;
  Check check_;
  std::mutex saveMutex_;
};

}  // namespace services
