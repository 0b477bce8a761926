/*
 * Keeps the settings in one JSON object in memory, read once by the constructor and written whole
 * by Save. Changes set dirty_ and clear writeFailed_, which makes PendingWrite true again after a
 * failed write. Getters check the stored type and range, because the file may hold values the
 * setters did not put there.
 */
#include "engine/PlayerPrefs.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Files.h"
#include "engine/Math.h"

namespace engine {

PlayerPrefs::PlayerPrefs(std::string filePath) : path_(std::move(filePath)) {
  if (auto text = files::ReadAll(path_)) {
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object.
    // Valid JSON of another type, such as an array, is refused by the same test.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_object()) {
      values_ = std::move(parsed);
    } else {
      spdlog::error("stored settings {} are unreadable; starting empty", path_);
    }
  }
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_ = true;
  writeFailed_ = false;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->is_string()) return it->get<std::string>();
  // Other types come back as their JSON text, so a stored 5 reads as "5".
  return it->dump();
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_ = true;
  writeFailed_ = false;
}

int PlayerPrefs::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number()) return fallback;
  // A stored number beyond an int (the file may have been edited) is not one we wrote.
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    return v <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v)
                                                                       : fallback;
  }
  const double v = it->get<double>();
  // The open bounds lie one beyond the int range, so whatever passes fits once its fraction is
  // cut: 2147483647.5 gives 2147483647, while 2147483648.0 gives the fallback.
  if (!(v > std::numeric_limits<int>::min() - 1.0 && v < std::numeric_limits<int>::max() + 1.0))
    return fallback;
  return it->is_number_integer() ? static_cast<int>(it->get<int64_t>()) : static_cast<int>(v);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
  writeFailed_ = false;
}

float PlayerPrefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (!engine::FitsFloat(v)) return fallback;
  return static_cast<float>(v);
}

bool PlayerPrefs::HasKey(const std::string& key) const {
  return values_.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  // Removing an absent key changes nothing and causes no write.
  if (values_.erase(key) > 0) {
    dirty_ = true;
    writeFailed_ = false;
  }
}

void PlayerPrefs::DeleteAll() {
  values_ = nlohmann::json::object();
  dirty_ = true;
  writeFailed_ = false;
}

bool PlayerPrefs::Save() {
  if (!dirty_) return true;
  std::string error;
  if (!files::WriteAtomic(path_, values_.dump(), false, &error)) {
    // dirty_ stays set, so a direct call of Save tries again, while PendingWrite stays false until
    // the next change.
    writeFailed_ = true;
    spdlog::error("stored settings not written: {}", error);
    return false;
  }
  dirty_ = false;
  writeFailed_ = false;
  return true;
}

}  // namespace engine
