// Answers the interface's requests for sprite atlases from the resource queue's cache: the atlas
// "tag" comes from the cached packaged bundle "ui/<tag>.sa". Also reads atlas bundles: a JSON
// manifest "<name>.sa" and the picture "<name>.png" it names, in the same folder.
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

  // Answers the engine's atlas requests from creation until removal (a disabled loader is
  // registered but answers nothing).
  void Awake() override;
  void OnDestroy() override;

  // An atlas request: hands the atlas named tag to action when its bundle is cached; otherwise
  // logs "<tag> - Atlas is not ready ." and gives nothing. A disabled loader answers nothing.
  void RequestAtlas(const std::string& tag, const AtlasAction& action);

  // The picture an atlas bundle's manifest names: a plain file name beside the manifest ("" when
  // the manifest names none, or a name that would leave the bundle's folder).
  static std::string ImageName(const std::string& manifest);
  // An atlas bundle: the ".sa" manifest (JSON) and the PNG it names. Null and *error when
  // either is unusable (a truncated PNG included).
  static std::shared_ptr<engine::ui::SpriteAtlas> ReadBundle(const std::string& manifest,
                                                             std::string png, std::string* error);

 private:
  int requestHandler_ = 0;
};
