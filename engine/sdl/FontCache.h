// Opens one font file with SDL2_ttf once per pixel size and weight, and keeps the open fonts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/sdl/FontFinder.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class FontCache {
 public:
  explicit FontCache(FontFile file);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font at that pixel size (clamped to 4..512); bold is drawn by SDL2_ttf's emboldening.
  // Null, with LastError() set, when the file cannot be opened.
  TTF_Font* Get(int pixelSize, bool bold);
  const FontFile& File() const { return file_; }
  const std::string& LastError() const { return lastError_; }
  size_t OpenCount() const { return fonts_.size(); }

 private:
  struct FontCloser {
    void operator()(TTF_Font* f) const;
  };
  FontFile file_;
  bool ttfReady_ = false;
  std::string lastError_;
  std::map<std::pair<int, bool>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
};

}  // namespace engine::sdl
