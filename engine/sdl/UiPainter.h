// Draws the App's interface canvas over the scene: images from the atlases (plain, sliced,
// filled), rounded rectangles with soft drop shadows, and laid-out rich text, honouring group
// opacity, clipping masks and the elements' scale. Atlas textures are made from the atlas PNGs
// the first time a sprite of theirs is drawn, with the atlas's filtering.
#pragma once

#include <SDL2/SDL_render.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class App;
class Object;
namespace ui {
class Image;
class SpriteAtlas;
class Text;
}  // namespace ui
}  // namespace engine

namespace engine::sdl {

class SdlRenderer;

class UiPainter {
 public:
  explicit UiPainter(SdlRenderer& renderer) : renderer_(renderer) {}
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  void Paint(const App& app);

  // A rounded rectangle in output pixels (y down) whose edge fades out over `feather` pixels
  // to outerColor: feather 1 anti-aliases an edge, a wide feather makes a soft shadow.
  void FillRoundRect(SDL_FRect r, float radius, SDL_Color color, float feather,
                     SDL_Color outerColor);

 private:
  void Visit(const Object& obj, const ui::Placement& parent, float alpha, ui::Rect clip);
  void DrawImage(const ui::Image& image, const ui::Placement& at, float alpha, bool dimmed);
  void DrawText(const ui::Text& text, const ui::Placement& at, float alpha);
  SDL_Texture* AtlasTexture(const std::shared_ptr<ui::SpriteAtlas>& atlas);
  SDL_FRect ToPixels(const ui::Rect& units) const;
  void SetClip(const ui::Rect& clip);

  SdlRenderer& renderer_;
  float unit_ = 1;  // output pixels per canvas unit
  float outH_ = 0;
  ui::Rect clip_;
  struct AtlasEntry {
    std::shared_ptr<ui::SpriteAtlas> atlas;  // kept so the key stays this atlas
    SDL_Texture* texture = nullptr;
    bool failed = false;
  };
  std::map<const ui::SpriteAtlas*, AtlasEntry> textures_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine::sdl
