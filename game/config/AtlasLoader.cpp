#include "game/config/AtlasLoader.h"

#include <spdlog/spdlog.h>

#include "engine/ui/SpriteAtlas.h"
#include "game/config/WWWRoot.h"

namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

void AtlasLoader::RequestAtlas(const std::string& tag, const AtlasAction& action) {
  if (!enabled) return;
  std::shared_ptr<const WWWRequest> www =
      WWWRoot::inst ? WWWRoot::inst->Get("ui/" + tag + ".sa") : nullptr;
  if (!www || www->Failed() || !www->atlas || www->atlas->name != tag) {
    spdlog::error("{} - Atlas is not ready .", tag);
    return;
  }
  if (action) action(www->atlas);
}

std::shared_ptr<engine::ui::SpriteAtlas> AtlasLoader::ReadBundle(const std::string& bytes,
                                                                 std::string* error) {
  // The signature cannot occur inside JSON text (raw control characters are not allowed there).
  const size_t png = bytes.find(kPngSignature);
  if (png == std::string::npos) {
    if (error) *error = "no PNG in the bundle";
    return nullptr;
  }
  return engine::ui::SpriteAtlas::Parse(bytes.substr(0, png), bytes.substr(png), error);
}
