/*
 * Turns tagged text into runs of one style in a single left-to-right scan. Parse keeps a stack of
 * colours, a stack of sizes and a depth count for bold; plain characters gather in a buffer, which
 * is flushed into a run just before a tag changes the style. A tag that cannot be applied is
 * copied as text. Strip uses the same scan, so both agree on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine::ui {

namespace {

// The number must fill the whole view: "30" gives 30, while "30px", "-5" and an empty view give
// nothing.
std::optional<float> ParseSize(std::string_view v) {
  float value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // from_chars also reads "inf" and "nan", which are no size.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, Color color, float size, bool bold) {
  // The bottom entry is the caller's style and is never popped, so back() stays valid.
  std::vector<Color> colors{color};
  std::vector<float> sizes{size};
  int boldDepth = bold ? 1 : 0;
  std::vector<TextRun> runs;
  std::string current;
  // Must run before a style change, since it stamps the buffer with the style then in force. Equal
  // neighbours merge: "a<b></b>b" gives the single run "ab".
  auto flush = [&] {
    if (current.empty()) return;
    TextRun run{std::move(current), colors.back(), sizes.back(), boldDepth > 0};
    current.clear();
    if (!runs.empty() && runs.back().color == run.color && runs.back().size == run.size &&
        runs.back().bold == run.bold)
      runs.back().text += run.text;
    else
      runs.push_back(std::move(run));
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag.starts_with("color=")) {
          if (auto c = ParseColor(tag.substr(6))) {
            flush();
            colors.push_back(*c);
          } else {
            handled = false;
          }
        } else if (tag.starts_with("size=")) {
          if (auto s = ParseSize(tag.substr(5))) {
            flush();
            sizes.push_back(*s);
          } else {
            handled = false;
          }
        } else if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/color" && colors.size() > 1) {
          flush();
          colors.pop_back();
        } else if (tag == "/size" && sizes.size() > 1) {
          flush();
          sizes.pop_back();
        } else if (tag == "/b" && boldDepth > (bold ? 1 : 0)) {
          flush();
          --boldDepth;
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // Just the '<' of an unhandled tag is copied, then the scan resumes behind it, so "<<b>" shows
    // one '<' and still turns bold on.
    current += text[i];
    ++i;
  }
  flush();
  return runs;
}

std::string RichText::Strip(std::string_view text) {
  std::string out;
  for (const TextRun& run : Parse(text, {}, 1, false)) out += run.text;
  return out;
}

std::optional<Color> RichText::ParseColor(std::string_view v) {
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"')
    v = v.substr(1, v.size() - 2);
  if (v.empty() || v.front() != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(v.data() + 1, v.data() + v.size(), value, 16);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  if (v.size() == 7) return Color::Rgb(value);
  // The low byte is the alpha: #ff000080 gives colour 0xff0000 with alpha 128/255, about 0.5.
  return Color::Rgb(value >> 8, static_cast<float>(value & 0xff) / 255.f);
}

}  // namespace engine::ui
