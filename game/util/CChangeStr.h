// The scrambler of the local table store: a byte-wise mask-and-shift of the text's UTF-8 bytes
// whose result is text with one character (U+0000..U+00FF) per byte. The two masks, and the key
// the table store passes, are build settings ("scrambler" in settings.json).
#pragma once

#include <cstdint>
#include <string>

class CChangeStr {
 public:
  // Scrambles: each UTF-8 byte b of the text becomes ((b ^ M1) - k) ^ M2, returned as text with
  // one character per byte (each byte from 0x80 up takes two bytes of UTF-8).
  static std::string jja(const std::string& text, int k);
  // Unscrambles what jja made: each character is read as one byte (characters above U+00FF as
  // '?'), b becomes ((b ^ M2) + k) ^ M1, and the bytes are read as UTF-8.
  static std::string jje(const std::string& text, int k);

  // One byte of each direction, with the masks of the build.
  static uint8_t ScrambleByte(uint8_t b, int k);
  static uint8_t UnscrambleByte(uint8_t b, int k);

  // The build's key for the table store, and the two masks (0 when the settings lack them).
  static int Key();
  static uint8_t Mask1();
  static uint8_t Mask2();
};
