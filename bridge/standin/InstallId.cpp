/*
 * Makes, stores and checks random install ids. Kept is the usual way in: it returns the file's
 * text if IsId accepts it, and otherwise has Make produce an id and writes that over whatever was
 * there. No state is held in memory, so the file alone makes an id last.
 */
#include "bridge/standin/InstallId.h"

#include <openssl/rand.h>

#include <algorithm>

#include "engine/Files.h"

namespace bridge::standin {

namespace {
constexpr size_t kBytes = 16;
// Where a UUID has its dashes: xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx.
bool DashAt(size_t i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
}  // namespace

std::string InstallId::Make(Form form) {
  unsigned char b[kBytes];
  if (RAND_bytes(b, sizeof b) != 1) return "";
  if (form == Form::Uuid) {
    // Sets the version and variant bits and leaves the rest random: 0xa7 becomes 0x47 here, and
    // 0xff becomes 0xbf below.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char c : b) {
    // id.size() counts the dashes already written, so after four bytes it is 8 and a dash goes in;
    // the next falls at 13.
    if (form == Form::Uuid && DashAt(id.size())) id += '-';
    id += kHex[c >> 4];
    if (form == Form::Uuid && DashAt(id.size())) id += '-';
    id += kHex[c & 0x0f];
  }
  return id;
}

std::string InstallId::Kept(const std::string& path, Form form) {
  if (!path.empty())
    if (auto stored = engine::files::ReadAll(path); stored && IsId(*stored, form)) return *stored;
  std::string id = Make(form);
  if (!path.empty() && !id.empty()) engine::files::WriteAtomic(path, id);
  return id;
}

bool InstallId::IsId(const std::string& text, Form form) {
  if (form == Form::Hex)
    return text.size() == 2 * kBytes && std::all_of(text.begin(), text.end(), IsHexDigit);
  if (text.size() != 2 * kBytes + 4) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (DashAt(i) ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  return true;
}

}  // namespace bridge::standin
