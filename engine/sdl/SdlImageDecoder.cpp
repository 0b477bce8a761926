#include "engine/sdl/SdlImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <climits>

namespace engine::sdl {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Starts of the two formats we take; anything else is refused before it reaches a decoder.
bool LooksLikePngOrJpeg(const std::string& b) {
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  if (b.size() >= 8 && b.compare(0, 8, kPng, 8) == 0) return true;
  return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
         static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

}  // namespace

std::optional<DecodedImage> SdlImageDecoder::Decode(const std::string& bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > INT_MAX) {
    SetError(error, "no picture");
    return std::nullopt;
  }
  if (!LooksLikePngOrJpeg(bytes)) {
    SetError(error, "not a PNG or JPEG picture");
    return std::nullopt;
  }
  SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!in) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  SurfacePtr loaded(IMG_Load_RW(in, 1));
  if (!loaded) {
    SetError(error, std::string("unreadable picture: ") + IMG_GetError());
    return std::nullopt;
  }
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxSide || loaded->h > kMaxSide) {
    SetError(error, "picture too large");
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
