/*
 * Asks fontconfig for the best match to a family name and accepts it only if its character set
 * holds a few probe characters. A successful search yields the file path, face index and the
 * family actually matched, which may differ from the one asked for; each failure goes through one
 * helper that fills the optional error text.
 */
#include "engine/sdl/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace engine::sdl {

namespace {
// Characters a font must have to be any use for the game's texts.
constexpr FcChar32 kProbeChars[] = {0x6EDA /* 滚 */, 0x8272 /* 色 */, 0x7EA2 /* 红 */};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool CoversChinese(FcPattern* font) {
  FcCharSet* charset = nullptr;
  // The character set still belongs to the pattern, so it is not destroyed here.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
  for (FcChar32 c : kProbeChars)
    if (!FcCharSetHasChar(charset, c)) return false;
  return true;
}
}  // namespace

std::optional<FontFile> FontFinder::FindCjkFont(const std::string& family, std::string* error) {
  auto fail = [error](std::string message) -> std::optional<FontFile> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (!FcInit()) return fail("fontconfig could not be initialised");

  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return fail("fontconfig is out of memory");
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  // FcFontMatch expects both substitutions to have been made on the pattern: first the
  // configuration's rules, then defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  // fontconfig always offers some font; it only counts when it can really draw Chinese.
  if (!match || result != FcResultMatch || !CoversChinese(match.get())) {
    return fail("no font that can draw Chinese text was found (looked for \"" + family +
                "\"); install the package fonts-wqy-microhei");
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
    return fail("fontconfig matched a font without a file for \"" + family + "\"");
  FontFile found;
  // The string belongs to the match pattern, so it is copied before that pattern is destroyed on
  // return.
  found.path = reinterpret_cast<const char*>(file);
  int index = 0;
  // Without an index in the match, the face stays 0.
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
      matchedFamily)
    found.family = reinterpret_cast<const char*>(matchedFamily);
  return found;
}

}  // namespace engine::sdl
