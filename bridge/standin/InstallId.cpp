#include "bridge/standin/InstallId.h"

#include <openssl/rand.h>

#include <algorithm>

#include "engine/Files.h"

namespace bridge::standin {

namespace {
constexpr size_t kBytes = 16;
}

std::string InstallId::Make() {
  unsigned char b[kBytes];
  if (RAND_bytes(b, sizeof b) != 1) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char c : b) {
    id += kHex[c >> 4];
    id += kHex[c & 0x0f];
  }
  return id;
}

std::string InstallId::Kept(const std::string& path) {
  if (!path.empty())
    if (auto stored = engine::files::ReadAll(path); stored && IsId(*stored)) return *stored;
  std::string id = Make();
  if (!path.empty() && !id.empty()) engine::files::WriteAtomic(path, id);
  return id;
}

bool InstallId::IsId(const std::string& text) {
  return text.size() == 2 * kBytes && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace bridge::standin
