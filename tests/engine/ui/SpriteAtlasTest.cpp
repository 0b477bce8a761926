/*
 * Checks how a sprite atlas is read from a JSON manifest and a PNG, and how its sprites are then
 * found by name. The shipped atlases must parse and hold the pictures other code asks for. Damaged
 * copies of a shipped image and faulty manifests must each be refused with a null result and a
 * message that points at the cause.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "UiWorld.h"
#include "engine/Files.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiContext.h"

namespace {

using engine::ui::SpriteAtlas;

// An unreadable file records a failure with its name and yields an empty string, which Parse then
// has to refuse in the ordinary way.
std::string Shipped(const std::string& file) {
  auto bytes = engine::files::ReadAll(std::string(RP_SOURCE_DATA_DIR) + "/ui/" + file);
  EXPECT_TRUE(bytes) << file;
  return bytes.value_or("");
}

TEST(SpriteAtlas, TheShippedAtlasesHoldEveryPictureTheCaptchaAndPopupsName) {
  std::string error;
  auto bilinear = SpriteAtlas::Parse(Shipped("atlasmain_bilinear.sa"),
                                     Shipped("atlasmain_bilinear.png"), &error);
  ASSERT_TRUE(bilinear) << error;
  EXPECT_EQ(bilinear->name, "atlasmain_bilinear");
  EXPECT_EQ(bilinear->filter, "bilinear");
  for (const char* name : {"Image1", "Image2", "Image3", "Jigsaw1", "Jigsaw2", "Jigsaw3", "panel",
                           "btn_primary", "btn_close", "toast", "white", "slider_track",
                           "slider_fill", "slider_handle", "icon_network", "icon_tip"})
    EXPECT_TRUE(bilinear->Find(name)) << name;
  // These borders are what makes an Image showing this sprite turn to the Sliced type, which the
  // layout tests rely on.
  const auto* panel = bilinear->Find("panel");
  EXPECT_EQ(panel->border, (std::array<int, 4>{48, 48, 48, 48}));
  EXPECT_EQ(bilinear->Find("nope"), nullptr);

  auto point =
      SpriteAtlas::Parse(Shipped("atlasmain_point.sa"), Shipped("atlasmain_point.png"), &error);
  ASSERT_TRUE(point) << error;
  EXPECT_EQ(point->filter, "point");
}

// A valid 2 × 2 PNG to damage.
std::string SmallPng() {
  return Shipped("atlasmain_point.png");
}

// Well formed in itself, so the cases that pair it with a damaged image can fail on the image
// alone.
constexpr const char* kManifest =
    R"({"image":"a.png","filter":"point","sprites":{"dot":{"x":0,"y":0,"w":2,"h":2}}})";

struct BadCase {
  const char* what;
  std::string manifest;
  std::string png;
  const char* mentions;
};

TEST(SpriteAtlas, RefusesDamagedImagesAndManifestsWithAMessage) {
  const std::string png = SmallPng();
  // A PNG starts with 8 bytes of signature, then IHDR with 4 of length, 4 of type and 13 of data.
  // Byte 29 is thus the first of IHDR's stored CRC, and changing it makes the sum disagree with
  // the data.
  std::string badCrc = png;
  badCrc[29] = static_cast<char>(badCrc[29] ^ 0x5a);  // inside IHDR's data
  // The next chunk's big-endian length takes bytes 33 to 36, so 0x10 in byte 34 stands for
  // 0x100000, or 1,048,576 bytes.
  std::string lengthTooBig = png;
  lengthTooBig[34] = static_cast<char>(0x10);  // the second chunk's length, now about 1 MB
  // IEND has no data, so cutting 12 bytes removes its length, type and CRC. The large numbers are
  // picked for 32-bit arithmetic: 4294967296 is 2^32 and would be cut to 0, a valid x; 2147483000
  // + 1000 passes 2147483647; and a border sum of 2147483647 + 2 would turn negative and seem to
  // fit a width of 4.
  const BadCase cases[] = {
      {"truncated PNG", kManifest, png.substr(0, png.size() / 2), "truncated"},
      {"PNG without its IEND", kManifest, png.substr(0, png.size() - 12), "truncated"},
      {"chunk length past the end", kManifest, lengthTooBig, "truncated"},
      {"bad CRC", kManifest, badCrc, "CRC"},
      {"not a PNG", kManifest, "GIF89a....", "signature"},
      {"empty PNG", kManifest, "", "signature"},
      {"manifest not JSON", "{oops", png, "JSON"},
      {"manifest without an image", R"({"sprites":{}})", png, "image"},
      {"unknown filter", R"({"image":"a.png","filter":"cubic","sprites":{}})", png, "filter"},
      {"sprite outside the image",
       R"({"image":"a.png","sprites":{"big":{"x":0,"y":0,"w":4096,"h":2}}})", png, "outside"},
      {"sprite with text coordinates",
       R"({"image":"a.png","sprites":{"s":{"x":"0","y":0,"w":2,"h":2}}})", png, "\"x\""},
      // Numbers beyond an int neither wrap into the image nor overflow the checks.
      {"sprite reaching past the largest int",
       R"({"image":"a.png","sprites":{"s":{"x":2147483000,"y":0,"w":1000,"h":2}}})", png,
       "outside"},
      {"coordinate wrapping into the image",
       R"({"image":"a.png","sprites":{"s":{"x":4294967296,"y":0,"w":2,"h":2}}})", png, "\"x\""},
      {"borders summing past the largest int",
       R"({"image":"a.png","sprites":{"s":{"x":0,"y":0,"w":4,"h":4,"border":[2147483647,0,2,0]}}})",
       png, "border"},
      {"borders wider than the sprite",
       R"({"image":"a.png","sprites":{"s":{"x":0,"y":0,"w":4,"h":4,"border":[3,0,3,0]}}})", png,
       "border"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(SpriteAtlas::Parse(c.manifest, c.png, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SpriteAtlas, RegisteredAtlasesAnswerSpritesByName) {
  ui_test::UiWorld w;
  ASSERT_TRUE(w.LoadShippedAtlases());
  // Without an atlas name the search covers the registered atlases and returns the owning atlas
  // along with the sprite. The sprite is asserted before the atlas pointer is used.
  auto [atlas, sprite] = engine::ui::Atlases().FindSprite("Jigsaw2");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(atlas->name, "atlasmain_bilinear");
  EXPECT_TRUE(engine::ui::Atlases().FindSprite("px_star", "atlasmain_point").second);
  // Naming an atlas confines the search to it: a sprite held by another one is not used as a
  // fallback.
  EXPECT_FALSE(engine::ui::Atlases().FindSprite("px_star", "atlasmain_bilinear").second);
}

}  // namespace
