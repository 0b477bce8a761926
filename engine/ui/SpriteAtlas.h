// A sprite atlas: one PNG and a manifest of named sprites (pixel rectangles with sliced borders).
// Parsing checks the manifest and the PNG's structure without decoding it; the renderer makes the
// texture from PngBytes() when it first draws a sprite of the atlas.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

namespace engine::ui {

struct Sprite {
  std::string name;
  // Pixel rectangle in the atlas image, x and y from the image's top left.
  int x = 0, y = 0, w = 0, h = 0;
  // Sliced borders in pixels: left, bottom, right, top (all 0 for a plain sprite).
  std::array<int, 4> border{0, 0, 0, 0};
};

class SpriteAtlas {
 public:
  // Reads the manifest {"image", "filter", "sprites": {name: {"x","y","w","h","border"}}} and
  // checks the PNG (signature, chunk lengths and CRCs up to IEND, sprites inside the image).
  // Null with *error set when either is unusable.
  static std::shared_ptr<SpriteAtlas> Parse(const std::string& manifestJson, std::string pngBytes,
                                            std::string* error);

  const Sprite* Find(const std::string& name) const;
  const std::string& PngBytes() const { return png_; }
  const std::map<std::string, Sprite>& Sprites() const { return sprites_; }
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }

  // The atlas name (the image file name without its extension, e.g. "atlasmain_bilinear").
  std::string name;
  // The image file the manifest names.
  std::string image;
  // Texture filtering: "bilinear" or "point".
  std::string filter = "bilinear";

 private:
  std::string png_;
  int width_ = 0, height_ = 0;
  std::map<std::string, Sprite> sprites_;
};

}  // namespace engine::ui
