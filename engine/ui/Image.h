// An image element: a sprite from a registered atlas (plain, nine-sliced or partly filled, for
// progress bars) tinted by its colour; without a sprite, a flat or rounded rectangle that may
// cast a soft drop shadow.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteAtlas.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
 public:
  ImageType type = ImageType::Simple;
  // Filled images show this fraction of their width, from the left.
  float fillAmount = 1;
  // Sliced borders are drawn at this many canvas units per sprite pixel.
  float borderScale = 1;

  // Without a sprite: corner radius of the rectangle, and its drop shadow.
  float cornerRadius = 0;
  bool shadow = false;
  Vec2 shadowOffset{0, -10};
  float shadowBlur = 28;
  Color shadowColor{0.1f, 0.12f, 0.25f, 0.22f};

  // Sets the sprite by name from the registered atlases (any atlas when atlasName is empty);
  // false, leaving the image without a sprite, when there is none.
  bool SetSprite(const std::string& spriteName, const std::string& atlasName = "");
  void SetSprite(std::shared_ptr<SpriteAtlas> atlas, const Sprite* sprite);
  void ClearSprite();
  const Sprite* GetSprite() const { return sprite_; }
  const std::shared_ptr<SpriteAtlas>& Atlas() const { return atlas_; }
  const std::string& SpriteName() const { return spriteName_; }
  // Sizes the element to the sprite's pixel size.
  void SetNativeSize();

 private:
  std::shared_ptr<SpriteAtlas> atlas_;
  const Sprite* sprite_ = nullptr;
  std::string spriteName_;
};

}  // namespace engine::ui
