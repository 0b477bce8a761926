/*
 * Reads, checks and replaces one JSON document on disk and keeps the versions it replaces. Save is
 * the one path that writes: it parses the text, sets the version number, runs the check, stores
 * the old document in the history folder and then renames the new one into place. Reading the
 * current document goes through CdnFiles, so an edit starts from what that class would return.
 */
#include "services/ConfigDocument.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "services/CdnFiles.h"

namespace services {
namespace {

constexpr const char* kFolder = "zh_android";
constexpr const char* kName = "game";

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Written beside the target and renamed over it: a reader sees the old or the new file whole.
bool WriteFile(const std::string& path, const std::string& text) {
  // The temporary name is fixed for each target, so two writers of one target would share it; Save
  // calls this under saveMutex_.
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, and the check after flush catches a
    // failed write while the target is still untouched.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

// Text that does not parse gives a discarded value, which is no object, so it counts as version 0
// just as a missing or non-integer "ver" does.
int VersionOf(const std::string& text) {
  auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("ver") || !doc["ver"].is_number_integer()) return 0;
  return doc["ver"].get<int>();
}

}  // namespace

ConfigDocument::ConfigDocument(std::string cdnDir, Check check)
    : cdnDir_(std::move(cdnDir)), check_(std::move(check)) {}

std::string ConfigDocument::Path() const {
  return cdnDir_ + "/" + kFolder + "/" + kName + ".json";
}

std::string ConfigDocument::HistoryDir() const {
  return cdnDir_ + "/" + kFolder + "/history";
}

std::optional<std::string> ConfigDocument::Current() const {
  return CdnFiles(cdnDir_).Read(std::string("/") + kFolder + "/" + kName + ".json");
}

int ConfigDocument::CurrentVersion() const {
  auto text = Current();
  return text ? VersionOf(*text) : 0;
}

std::vector<int> ConfigDocument::KeptVersions() const {
  std::vector<int> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(HistoryDir(), ec)) {
    const std::string file = entry.path().filename().string();
    const std::string prefix = std::string(kName) + ".";
    if (file.size() <= prefix.size() + 5 || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - 5, 5, ".json") != 0) {
      continue;
    }
    const std::string number = file.substr(prefix.size(), file.size() - prefix.size() - 5);
    // At most nine digits keeps std::stoi within a 32-bit int; "game.12.json" arrives here as
    // "12".
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    out.push_back(std::stoi(number));
  }
  // An ascending sort over reverse iterators leaves the vector in descending order.
  std::sort(out.rbegin(), out.rend());
  return out;
}

std::optional<std::string> ConfigDocument::Kept(int version) const {
  return ReadFile(HistoryDir() + "/" + kName + "." + std::to_string(version) + ".json");
}

std::optional<int> ConfigDocument::Save(const std::string& text, std::string& error) {
  if (text.size() > CdnFiles::kMaxFileBytes) {
    error = "the document is larger than the CDN serves";
    return std::nullopt;
  }
  auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the text is no JSON document";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = std::string("the document is not an object (found ") + doc.type_name() + ")";
    return std::nullopt;
  }
  // Held from reading the current version to the last rename, so two saves cannot both take the
  // same next number.
  std::lock_guard lock(saveMutex_);
  const auto previous = Current();
  const int previousVersion = previous ? VersionOf(*previous) : 0;
  // Overwrites whatever "ver" the text brought: with version 7 in place the new document becomes
  // 8.
  doc["ver"] = previousVersion + 1;
  const std::string saved = doc.dump(2) + "\n";
  // What the game would refuse is refused here, with its reason.
  if (check_) {
    error = check_(saved);
    if (!error.empty()) return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(HistoryDir(), ec);
  // The old document is stored before the new one goes in, so a failure here leaves the current
  // document as it was.
  if (previous &&
      !WriteFile(HistoryDir() + "/" + kName + "." + std::to_string(previousVersion) + ".json",
                 *previous)) {
    error = "cannot keep the previous version";
    return std::nullopt;
  }
  if (!WriteFile(Path(), saved)) {
    error = "cannot write the document";
    return std::nullopt;
  }
  return previousVersion + 1;
}

}  // namespace services
