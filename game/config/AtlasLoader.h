// Answers the interface's requests for sprite atlases from the resource queue's cache: the atlas
// "tag" comes from the cached packaged bundle "ui/<tag>.sa". Also reads atlas bundles.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine::ui {
class SpriteAtlas;
}

class AtlasLoader : public engine::Component {
 public:
  using AtlasAction = std::function<void(std::shared_ptr<engine::ui::SpriteAtlas>)>;

  // An atlas request: hands the atlas named tag to action when its bundle is cached; otherwise
  // logs "<tag> - Atlas is not ready ." and gives nothing. A disabled loader answers nothing.
  void RequestAtlas(const std::string& tag, const AtlasAction& action);

  // An atlas bundle (".sa"): the JSON manifest followed by the PNG, which starts at the PNG
  // signature. Null and *error when either part is unusable (a truncated PNG included).
  static std::shared_ptr<engine::ui::SpriteAtlas> ReadBundle(const std::string& bytes,
                                                             std::string* error);
};
