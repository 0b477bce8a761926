// Serves the CDN documents (configuration and update announcement) from a folder:
// "/<lang>_<platform>/<name>.json", any "?t=" cache-buster ignored.
#pragma once

#include <optional>
#include <string>

namespace services {

class CdnFiles {
 public:
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  explicit CdnFiles(std::string root) : root_(std::move(root)) {}

  // The file's content for a request path, or nullopt when the path is not a CDN document.
  std::optional<std::string> Read(const std::string& path) const;

 private:
  std::string root_;
};

}  // namespace services
