/*
 * Turns text into a masked form for local storage and back, one byte at a time. Both directions
 * take the two masks from the app's settings on each call, while the caller passes the key, so
 * text reads back only when key and masks are the ones it was written with. jja widens each result
 * byte to a character so that the output is valid UTF-8, and jje narrows the characters again
 * before it undoes the arithmetic.
 */
#include "game/util/CChangeStr.h"

#include "engine/App.h"
#include "game/util/CFunc.h"

namespace {

// Gives 0 when no app is running, the "scrambler" group or the entry is absent, or the entry is
// not an integer.
int ScramblerSetting(const char* name) {
  auto* app = engine::App::Current();
  if (!app) return 0;
  try {
    const auto& s = app->Settings();
    if (!s.contains("scrambler")) return 0;
    const auto& v = s.at("scrambler");
    if (!v.contains(name) || !v.at(name).is_number_integer()) return 0;
    return v.at(name).get<int>();
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
}

// The shift wraps modulo 256. With b = 0x41, k = 3, m1 = 0x0F and m2 = 0xF0 the steps give 0x4E,
// 0x4B and 0xBB.
uint8_t Scramble(uint8_t b, int k, uint8_t m1, uint8_t m2) {
  return static_cast<uint8_t>(static_cast<uint8_t>((b ^ m1) - k) ^ m2);
}

// Undoes Scramble in reverse order, so m2 comes off first: 0xBB becomes 0x4B, 0x4E and then 0x41.
uint8_t Unscramble(uint8_t b, int k, uint8_t m1, uint8_t m2) {
  return static_cast<uint8_t>(static_cast<uint8_t>((b ^ m2) + k) ^ m1);
}

}  // namespace

int CChangeStr::Key() {
  return ScramblerSetting("key");
}
uint8_t CChangeStr::Mask1() {
  return static_cast<uint8_t>(ScramblerSetting("mask1"));
}
uint8_t CChangeStr::Mask2() {
  return static_cast<uint8_t>(ScramblerSetting("mask2"));
}

uint8_t CChangeStr::ScrambleByte(uint8_t b, int k) {
  return Scramble(b, k, Mask1(), Mask2());
}
uint8_t CChangeStr::UnscrambleByte(uint8_t b, int k) {
  return Unscramble(b, k, Mask1(), Mask2());
}

std::string CChangeStr::jja(const std::string& text, int k) {
  const uint8_t m1 = Mask1(), m2 = Mask2();
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    uint8_t b = Scramble(static_cast<uint8_t>(c), k, m1, m2);
    // The byte as the character of the same number, in UTF-8.
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // 0xBB, for instance, is written as the two bytes 0xC2 0xBB.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string CChangeStr::jje(const std::string& text, int k) {
  const uint8_t m1 = Mask1(), m2 = Mask2();
  // Read the text's characters; a character beyond one byte cannot come from jja and reads as
  // '?', as does a broken UTF-8 sequence.
  std::string valid = CFunc::ToValidUtf8(text);
  std::string bytes;
  bytes.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    unsigned char c = static_cast<unsigned char>(valid[i]);
    uint32_t cp = 0;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      // Reading i + 1 stays in bounds because ToValidUtf8 has left only complete sequences.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(valid[i + 1]) & 0x3Fu);
      len = 2;
    } else {
      cp = 0xFFFD;  // three or four bytes: beyond U+00FF
      len = (c & 0xF0) == 0xE0 ? 3 : 4;
    }
    uint8_t b = cp <= 0xFF ? static_cast<uint8_t>(cp) : static_cast<uint8_t>('?');
    bytes += static_cast<char>(Unscramble(b, k, m1, m2));
    i += len;
  }
  return CFunc::ToValidUtf8(bytes);
}
