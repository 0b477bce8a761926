// Sprite atlases: a manifest and its PNG (the input holds the manifest, a zero byte, then the
// PNG). An atlas that reads has every sprite inside its picture with borders inside the sprite,
// keeps the PNG as given, and a manifest written back from its sprites reads to the same atlas.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/ui/SpriteAtlas.h"

namespace {

using fuzz_support::Check;

nlohmann::json Manifest(const engine::ui::SpriteAtlas& atlas) {
  nlohmann::json sprites = nlohmann::json::object();
  for (const auto& [name, s] : atlas.Sprites())
    sprites[name] = {{"x", s.x}, {"y", s.y}, {"w", s.w}, {"h", s.h}, {"border", s.border}};
  return {{"image", atlas.image}, {"filter", atlas.filter}, {"sprites", sprites}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz_support::Text(data, size);
  const size_t cut = input.find('\0');
  const std::string manifest = input.substr(0, cut);
  const std::string png = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  std::string error;
  auto atlas = engine::ui::SpriteAtlas::Parse(manifest, png, &error);
  if (!atlas) {
    Check(!error.empty(), "a refused atlas says why");
    return 0;
  }
  Check(atlas->PngBytes() == png, "the atlas keeps its picture as given");
  for (const auto& [name, s] : atlas->Sprites()) {
    Check(s.w > 0 && s.h > 0 && s.x >= 0 && s.y >= 0, "a sprite is a rectangle");
    Check(int64_t{s.x} + s.w <= atlas->ImageWidth() && int64_t{s.y} + s.h <= atlas->ImageHeight(),
          "a sprite lies inside the picture");
    for (int b : s.border) Check(b >= 0, "borders are not negative");
    Check(int64_t{s.border[0]} + s.border[2] <= s.w && int64_t{s.border[1]} + s.border[3] <= s.h,
          "borders lie inside the sprite");
    Check(atlas->Find(name) == &s, "a sprite is found by its name");
  }
  const nlohmann::json written = Manifest(*atlas);
  auto again = engine::ui::SpriteAtlas::Parse(written.dump(), png, &error);
  Check(again != nullptr, "an atlas written back reads again");
  Check(Manifest(*again) == written, "an atlas written back reads to the same atlas");
  return 0;
}
