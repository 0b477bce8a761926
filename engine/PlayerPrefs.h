// Stored settings: a key-value store kept in the persistent data folder ("prefs.json"),
// written atomically at the end of a frame in which something changed, and on Save().
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class PlayerPrefs {
 public:
  // Loads the store from the file; a missing or unreadable file gives an empty store.
  explicit PlayerPrefs(std::string filePath);

  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int value);
  // A stored number outside the type's range (or no number) reads as the fallback; a fraction
  // read as an int is cut towards zero.
  int GetInt(const std::string& key, int fallback = 0) const;
  void SetFloat(const std::string& key, float value);
  float GetFloat(const std::string& key, float fallback = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store when it changed; false when the write failed (the old file stays).
  bool Save();
  bool Dirty() const { return dirty_; }
  // Changed and not yet tried since the last failed write (so a broken disk is not hammered).
  bool PendingWrite() const { return dirty_ && !writeFailed_; }
  const std::string& FilePath() const { return path_; }

 private:
  std::string path_;
  nlohmann::json values_ = nlohmann::json::object();
  bool dirty_ = false;
  bool writeFailed_ = false;
};

}  // namespace engine
