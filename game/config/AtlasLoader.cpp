/*
 * Connects the interface's atlas requests to the resource cache and reads atlas bundles for the
 * download queue. A request looks up the cached bundle and passes on its atlas; it starts no
 * download, so the bundle must have been loaded beforehand.
 */
#include "game/config/AtlasLoader.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiContext.h"
#include "game/config/WWWRoot.h"

void AtlasLoader::Awake() {
  requestHandler_ = engine::ui::Atlases().AddRequestHandler(
      [this](const std::string& tag, const engine::ui::AtlasRegistry::Give& give) {
        RequestAtlas(tag, give);
      });
}

void AtlasLoader::OnDestroy() {
  // The handler captures this, so it must be gone before the component is.
  if (requestHandler_) engine::ui::Atlases().RemoveRequestHandler(requestHandler_);
  requestHandler_ = 0;
}

void AtlasLoader::RequestAtlas(const std::string& tag, const AtlasAction& action) {
  if (!enabled) return;
  std::shared_ptr<const WWWRequest> www =
      WWWRoot::inst ? WWWRoot::inst->Get("ui/" + tag + ".sa") : nullptr;
  // The name inside the manifest must match the tag too; a bundle cached under the right address
  // but naming another atlas is not handed out.
  if (!www || www->Failed() || !www->atlas || www->atlas->name != tag) {
    spdlog::error("{} - Atlas is not ready .", tag);
    return;
  }
  if (action) action(www->atlas);
}

std::string AtlasLoader::ImageName(const std::string& manifest) {
  // With exceptions off, broken JSON gives a discarded value, which the object check below turns
  // into "".
  const nlohmann::json doc = nlohmann::json::parse(manifest, nullptr, false);
  if (!doc.is_object()) return "";
  auto image = doc.find("image");
  if (image == doc.end() || !image->is_string()) return "";
  const std::string name = image->get<std::string>();
  // "main.png" passes, while "../main.png", "img/main.png" and "main.png?v=2" give "".
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\?#") != std::string::npos)
    return "";
  return name;
}

std::shared_ptr<engine::ui::SpriteAtlas> AtlasLoader::ReadBundle(const std::string& manifest,
                                                                 std::string png,
                                                                 std::string* error) {
  return engine::ui::SpriteAtlas::Parse(manifest, std::move(png), error);
}
