/*
 * Swaps an image's atlas, sprite pointer and name together, so the image shares ownership of the
 * atlas for as long as it points at a sprite.
 */
#include "engine/ui/Image.h"

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiContext.h"

namespace engine::ui {

bool Image::SetSprite(const std::string& spriteName, const std::string& atlasName) {
  auto [atlas, sprite] = Atlases().FindSprite(spriteName, atlasName);
  // The requested name is stored even when the lookup finds nothing.
  spriteName_ = spriteName;
  atlas_ = std::move(atlas);
  sprite_ = sprite;
  return sprite_ != nullptr;
}

void Image::SetSprite(std::shared_ptr<SpriteAtlas> atlas, const Sprite* sprite) {
  atlas_ = std::move(atlas);
  sprite_ = atlas_ ? sprite : nullptr;
  spriteName_ = sprite_ ? sprite_->name : "";
}

void Image::ClearSprite() {
  atlas_.reset();
  sprite_ = nullptr;
  spriteName_.clear();
}

void Image::SetNativeSize() {
  auto* rt = GetObject().GetComponent<RectTransform>();
  if (!rt || !sprite_) return;
  // With both anchors at one point, sizeDelta is the size itself.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = {static_cast<float>(sprite_->w), static_cast<float>(sprite_->h)};
}

}  // namespace engine::ui
