// The rich text of the game's texts (messages from the server and the configuration reach the
// tip popup and the notices): tags parsed into runs, the text without its tags, and the runs
// laid out in lines with the real font. Checks: the runs hold exactly the text without its
// tags; every run has a size above 0 and colours inside 0..1; a colour written back reads to
// itself; the layout's lines go downwards with finite positions.
#include <cmath>
#include <cstdio>

#include "FuzzSupport.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiContext.h"

namespace {

using fuzz_support::Check;

bool Unit(float v) {
  return v >= 0 && v <= 1;
}

}  // namespace

// The first byte sets the wrapping width; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto app = fuzz_support::FreshApp();
  static const bool font = engine::sdl::SdlTextMeasurer::Install(*app);
  (void)font;
  if (size < 1) return 0;
  const float maxWidth = static_cast<float>(data[0]) * 8.f;
  const std::string text = fuzz_support::Text(data + 1, size - 1);

  const auto runs = engine::ui::RichText::Parse(text, engine::Color::Rgb(0x333333), 44, false);
  std::string joined;
  for (const auto& run : runs) {
    Check(!run.text.empty(), "no run is empty");
    Check(std::isfinite(run.size) && run.size > 0, "every run has a size above 0");
    Check(Unit(run.color.r) && Unit(run.color.g) && Unit(run.color.b) && Unit(run.color.a),
          "colours lie inside 0..1");
    joined += run.text;
  }
  Check(joined == engine::ui::RichText::Strip(text), "the runs hold the text without its tags");

  if (auto color = engine::ui::RichText::ParseColor(text)) {
    char written[16];
    std::snprintf(written, sizeof written, "#%02x%02x%02x%02x",
                  static_cast<unsigned>(std::lround(color->r * 255)),
                  static_cast<unsigned>(std::lround(color->g * 255)),
                  static_cast<unsigned>(std::lround(color->b * 255)),
                  static_cast<unsigned>(std::lround(color->a * 255)));
    auto again = engine::ui::RichText::ParseColor(written);
    Check(again && *again == *color, "a colour written back reads to itself");
  }

  const auto block =
      engine::ui::TextLayout::Build(runs, maxWidth, 44, 1, *engine::ui::Ui(*app).measurer);
  float top = 0;
  for (const auto& line : block.lines) {
    Check(std::isfinite(line.top) && std::isfinite(line.height) && line.top >= top,
          "lines go downwards");
    top = line.top;
    for (const auto& run : line.runs)
      Check(std::isfinite(run.x) && std::isfinite(run.width) && run.width >= 0,
            "runs lie at finite places");
  }
  Check(std::isfinite(block.width) && std::isfinite(block.height), "the block has a finite size");
  return 0;
}
