// Picture files in memory for the decoder's tests and benchmarks: real PNGs and JPEGs of one
// colour, and small files whose headers claim a picture of any size.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A w×h picture of one colour, encoded by SDL2_image as a PNG (or a JPEG); "" on failure.
inline std::string EncodedPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool jpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return "";
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  std::vector<char> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + 65536);
  SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const int failed = jpeg ? IMG_SaveJPG_RW(s, out, 0, 90) : IMG_SavePNG_RW(s, out, 0);
  const Sint64 size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_FreeSurface(s);
  if (failed != 0 || size <= 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(size));
}
inline std::string PngOf(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return EncodedPicture(w, h, r, g, b, false);
}
inline std::string JpegOf(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return EncodedPicture(w, h, r, g, b, true);
}

namespace picture_detail {
inline void PutBigEndian(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
inline void PutChunk(std::string& out, const std::string& type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()), 4);
  out += type + data;
  PutBigEndian(out, Crc32(type + data), 4);
}
}  // namespace picture_detail

// A well-formed PNG of a few dozen bytes whose header (with a correct checksum) claims w×h RGBA
// pixels; its image data ends after the first bytes.
inline std::string PngClaiming(uint32_t w, uint32_t h) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  picture_detail::PutBigEndian(ihdr, w, 4);
  picture_detail::PutBigEndian(ihdr, h, 4);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  picture_detail::PutChunk(png, "IHDR", ihdr);
  // A zlib stream holding one stored block of zero bytes, not the last one.
  picture_detail::PutChunk(png, "IDAT",
                           std::string("\x78\x01\x00\x05\x00\xfa\xff\x00\x00\x00\x00\x00", 12));
  picture_detail::PutChunk(png, "IEND", "");
  return png;
}

// A JPEG start (a JFIF segment and a baseline frame header claiming w×h, three components)
// without its tables or scan.
inline std::string JpegClaiming(uint16_t w, uint16_t h) {
  std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  jpeg += std::string("\xff\xc0\x00\x11\x08", 5);
  picture_detail::PutBigEndian(jpeg, h, 2);
  picture_detail::PutBigEndian(jpeg, w, 2);
  jpeg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  jpeg += std::string("\xff\xd9", 2);
  return jpeg;
}

}  // namespace testing_support
