/*
 * Turns a request path into the content of one JSON file under the root folder. Read splits the
 * path at its second slash, and both parts must pass a character check before they are joined to
 * the root, so no separator or parent reference reaches the file system. A malformed path, a file
 * that cannot be opened and one above the size limit all end in the same nullopt.
 */
#include "services/CdnFiles.h"

#include <fstream>
#include <sstream>

namespace services {
namespace {

bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}

// "zh_android": two letters, "_", letters.
bool IsFolder(const std::string& s) {
  if (s.size() < 4 || s.size() > 32 || !IsLower(s[0]) || !IsLower(s[1]) || s[2] != '_') {
    return false;
  }
  for (std::size_t i = 3; i < s.size(); ++i) {
    if (!IsLower(s[i])) return false;
  }
  return true;
}

// A plain file name ending in ".json", no dots before it (so never "." or "..").
bool IsName(const std::string& s) {
  static const std::string kExt = ".json";
  if (s.size() <= kExt.size() || s.size() > 64 ||
      s.compare(s.size() - kExt.size(), kExt.size(), kExt) != 0) {
    return false;
  }
  for (std::size_t i = 0; i + kExt.size() < s.size(); ++i) {
    char c = s[i];
    bool ok =
        IsLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> CdnFiles::Read(const std::string& path) const {
  if (path.size() < 2 || path[0] != '/') return std::nullopt;
  std::size_t slash = path.find('/', 1);
  if (slash == std::string::npos) return std::nullopt;
  std::string folder = path.substr(1, slash - 1);
  // Takes all that follows the second slash, so "/zh_android/history/game.3.json" gives
  // "history/game.3.json", which IsName refuses.
  std::string name = path.substr(slash + 1);
  if (!IsFolder(folder) || !IsName(name)) return std::nullopt;
  std::ifstream in(root_ + "/" + folder + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  std::string text = out.str();
  if (text.size() > kMaxFileBytes) return std::nullopt;
  return text;
}

}  // namespace services
