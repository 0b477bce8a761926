#include "engine/sdl/SdlImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace engine::sdl {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

enum class Format { kPng, kJpeg };

// The picture's format and size as its header states them, read before any decoder sees the
// bytes, so a small file claiming a huge picture is refused without allocating its pixels.
struct Header {
  Format format;
  uint32_t width = 0;
  uint32_t height = 0;
};

uint32_t BigEndian(const std::string& b, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// PNG: the signature, then the IHDR chunk (length 13) with width and height.
std::optional<Header> PngHeader(const std::string& b) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 24 || b.compare(0, 8, kSignature, 8) != 0) return std::nullopt;
  if (BigEndian(b, 8, 4) != 13 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
  return Header{Format::kPng, BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
}

// JPEG: the segments after the start marker up to the first frame header (SOFn), each skipped
// by its length. A scan or the end before a frame header, a stray byte between segments or a
// segment running past the end: not a JPEG we read.
std::optional<Header> JpegHeader(const std::string& b) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(b[at]); };
  if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at < b.size()) {
    if (byte(at) != 0xFF) return std::nullopt;
    while (at < b.size() && byte(at) == 0xFF) ++at;  // fill bytes
    if (at >= b.size()) return std::nullopt;
    const unsigned char marker = byte(at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (at + 2 > b.size()) return std::nullopt;
    const size_t length = BigEndian(b, at, 2);
    if (length < 2 || at + length > b.size()) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Precision, height, width, components.
      if (length < 8) return std::nullopt;
      return Header{Format::kJpeg, BigEndian(b, at + 5, 2), BigEndian(b, at + 3, 2)};
    }
    at += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> SdlImageDecoder::Decode(const std::string& bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > INT_MAX) {
    SetError(error, "no picture");
    return std::nullopt;
  }
  std::optional<Header> header = PngHeader(bytes);
  if (!header) header = JpegHeader(bytes);
  if (!header) {
    SetError(error, "not a PNG or JPEG picture");
    return std::nullopt;
  }
  if (header->width == 0 || header->height == 0) {
    SetError(error, "unreadable picture: no size");
    return std::nullopt;
  }
  if (header->width > kMaxSide || header->height > kMaxSide) {
    SetError(error, "picture too large");
    return std::nullopt;
  }
  SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!in) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  // The decoder of the format the header names, never one the library guesses from the bytes.
  SurfacePtr loaded(header->format == Format::kPng ? IMG_LoadPNG_RW(in) : IMG_LoadJPG_RW(in));
  SDL_RWclose(in);
  if (!loaded) {
    SetError(error, std::string("unreadable picture: ") + IMG_GetError());
    return std::nullopt;
  }
  if (static_cast<uint32_t>(loaded->w) != header->width ||
      static_cast<uint32_t>(loaded->h) != header->height) {
    SetError(error, "unreadable picture: its size differs from its header");
    return std::nullopt;
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  if (!rgba) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  DecodedImage out;
  out.width = rgba->w;
  out.height = rgba->h;
  // Written again as a PNG into memory.
  struct Sink {
    static size_t Write(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
      auto* s = static_cast<std::string*>(ctx->hidden.unknown.data1);
      s->append(static_cast<const char*>(ptr), size * num);
      return num;
    }
    static Sint64 Size(SDL_RWops* ctx) {
      return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    }
    // Only "where are we" is answered: the end of what was written.
    static Sint64 Seek(SDL_RWops* ctx, Sint64 offset, int whence) {
      if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return Size(ctx);
      return -1;
    }
    static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static int Close(SDL_RWops* ctx) {
      SDL_FreeRW(ctx);
      return 0;
    }
  };
  SDL_RWops* out_rw = SDL_AllocRW();
  if (!out_rw) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  out_rw->type = SDL_RWOPS_UNKNOWN;
  out_rw->size = Sink::Size;
  out_rw->seek = Sink::Seek;
  out_rw->read = Sink::Read;
  out_rw->write = Sink::Write;
  out_rw->close = Sink::Close;
  out_rw->hidden.unknown.data1 = &out.png;
  if (IMG_SavePNG_RW(rgba.get(), out_rw, 1) != 0 || out.png.empty()) {
    SetError(error, std::string("cannot store the picture: ") + IMG_GetError());
    return std::nullopt;
  }
  return out;
}

}  // namespace engine::sdl
