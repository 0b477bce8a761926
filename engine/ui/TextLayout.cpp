/*
 * Splits styled runs into atoms, measures them, packs them greedily into lines, then turns each
 * line into positioned runs with a baseline. Each atom keeps the index of its run, which carries
 * the style through these steps. Where a line may break is decided while the atoms are made, so
 * filling only reads their flags. The lines point into the atom list, so that list must be
 * complete before filling starts.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <string_view>

#include "engine/ui/UiContext.h"

namespace engine::ui {

namespace {

bool IsCjk(char32_t cp) {
  return (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7af) ||
         (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xfe30 && cp <= 0xfe4f) ||
         (cp >= 0xff00 && cp <= 0xffef) || (cp >= 0x20000 && cp <= 0x2fa1f);
}

// No line may start with these.
bool IsClosing(char32_t cp) {
  static constexpr std::u32string_view kClosing = U"，。、！？；：）》」』】〕〉”’…—·,.!?;:)]}%～";
  return kClosing.find(cp) != std::u32string_view::npos;
}

// No line may end with these.
bool IsOpening(char32_t cp) {
  static constexpr std::u32string_view kOpening = U"（《「『【〔〈“‘([{";
  return kOpening.find(cp) != std::u32string_view::npos;
}

struct Atom {
  std::string text;
  size_t run = 0;
  float width = 0;
  bool space = false;
  bool newline = false;
  bool breakBefore = true;  // a line may break before this atom
};

}  // namespace

TextBlock TextLayout::Build(const std::vector<TextRun>& runs, float maxWidth, float baseSize,
                            float lineSpacing, TextMeasurer& measurer) {
  // Atoms: Chinese characters one by one, Latin words whole, spaces and line breaks.
  std::vector<Atom> atoms;
  // Both carry over from one run to the next, so a word whose second half is bold becomes two
  // atoms with no break between them.
  char32_t prev = 0;
  bool prevLatin = false;
  for (size_t r = 0; r < runs.size(); ++r) {
    std::string_view t = runs[r].text;
    for (size_t i = 0; i < t.size();) {
      size_t start = i;
      char32_t cp = NextCodePoint(t, i);
      std::string piece(t.substr(start, i - start));
      if (cp == '\n') {
        atoms.push_back({"", r, 0, false, true, true});
        prev = cp;
        prevLatin = false;
        continue;
      }
      if (cp == ' ' || cp == '\t') {
        // A tab is laid out as one space.
        atoms.push_back({" ", r, 0, true, false, true});
        prev = ' ';
        prevLatin = false;
        continue;
      }
      const bool latin = !IsCjk(cp) && !IsClosing(cp) && !IsOpening(cp);
      // An atom has a single style, so letters join the previous atom only within the same run.
      if (latin && prevLatin && !atoms.empty() && atoms.back().run == r) {
        atoms.back().text += piece;
      } else {
        // In "（中）" the last two characters may not start a line, so all three stay together.
        bool breakBefore = !(IsClosing(cp) || IsOpening(prev) || (latin && prevLatin));
        if (atoms.empty()) breakBefore = true;
        atoms.push_back({piece, r, 0, false, false, breakBefore});
      }
      prev = cp;
      prevLatin = latin;
    }
  }
  for (Atom& a : atoms)
    if (!a.newline) a.width = measurer.Width(a.text, runs[a.run].size, runs[a.run].bold);

  // Lines of atoms, greedily, breaking only where allowed.
  std::vector<std::vector<const Atom*>> lines(1);
  float x = 0;
  const bool wrap = maxWidth > 0;
  size_t i = 0;
  while (i < atoms.size()) {
    if (atoms[i].newline) {
      lines.emplace_back();
      x = 0;
      ++i;
      continue;
    }
    // The cluster starting here: atoms up to the next allowed break.
    size_t end = i + 1;
    float w = atoms[i].width;
    // Atoms with no break between them are placed as a unit; a space ends the unit and forms one
    // by itself.
    while (end < atoms.size() && !atoms[end].newline && !atoms[end].breakBefore &&
           !atoms[end].space && !atoms[i].space) {
      w += atoms[end].width;
      ++end;
    }
    auto& line = lines.back();
    if (atoms[i].space) {
      // Spaces at the start of a line are dropped. Others are added without a width test, so they
      // never cause a wrap themselves.
      if (!line.empty()) {
        line.push_back(&atoms[i]);
        x += atoms[i].width;
      }
      i = end;
      continue;
    }
    // With maxWidth 100 and x at 80, a cluster of 30 moves to a new line. One wider than the limit
    // is kept whole and overflows, since an empty line takes it untested. The 0.01 absorbs
    // rounding.
    if (wrap && !line.empty() && x + w > maxWidth + 0.01f) {
      // Trailing spaces stay on the line they end but do not count.
      lines.emplace_back();
      x = 0;
    }
    for (size_t k = i; k < end; ++k) {
      lines.back().push_back(&atoms[k]);
      x += atoms[k].width;
    }
    i = end;
  }

  TextBlock block;
  const float ascent = measurer.Ascent();
  const float lineBox = 1.28f;
  float top = 0;
  for (const auto& atomsOfLine : lines) {
    LaidLine line;
    float maxSize = 0;
    float cx = 0;
    for (const Atom* a : atomsOfLine) {
      const TextRun& run = runs[a->run];
      maxSize = std::max(maxSize, run.size);
      // Atoms of equal style join again, so a line has one run per stretch of style.
      if (!line.runs.empty() && line.runs.back().color == run.color &&
          line.runs.back().size == run.size && line.runs.back().bold == run.bold) {
        line.runs.back().text += a->text;
        line.runs.back().width += a->width;
      } else {
        line.runs.push_back({a->text, cx, a->width, run.size, run.color, run.bold});
      }
      cx += a->width;
      // Updated at non-space atoms only, so inner spaces count and trailing ones do not.
      if (!a->space) line.width = cx;
    }
    // Drop trailing spaces from the drawn text too.
    while (!line.runs.empty() && !line.runs.back().text.empty() &&
           line.runs.back().text.back() == ' ') {
      line.runs.back().text.pop_back();
      // Removing an emptied run lets the loop go on to spaces that end the run before it.
      if (line.runs.back().text.empty()) line.runs.pop_back();
    }
    // A line without atoms takes baseSize, so a blank line keeps its height.
    if (maxSize <= 0) maxSize = baseSize;
    line.top = top;
    line.height = maxSize * lineBox * lineSpacing;
    // Extra spacing is split above and below: size 50 with spacing 1.5 has a box of 64 in a height
    // of 96, so the box starts 16 down.
    line.baseline = top + (line.height - maxSize * lineBox) * 0.5f + maxSize * ascent;
    top += line.height;
    block.width = std::max(block.width, line.width);
    block.lines.push_back(std::move(line));
  }
  // The line list starts with one entry, so even empty text is one line high.
  block.height = top;
  return block;
}

}  // namespace engine::ui
