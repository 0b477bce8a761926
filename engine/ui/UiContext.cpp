/*
 * Holds the helpers behind an App's interface state: UTF-8 decoding, width estimates, atlas lookup
 * and pointer cleanup. Ui fetches the context from the App's extensions, and Atlases and CurrentUi
 * go through it for the current App. A sprite lookup that names an atlas runs through Get, which
 * tries the registered atlases before it asks the request handlers.
 */
#include "engine/ui/UiContext.h"

#include "engine/App.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerTarget.h"

namespace engine::ui {

char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const size_t extra = c < 0x80           ? 0
                       : (c >> 5) == 0x6  ? 1
                       : (c >> 4) == 0xe  ? 2
                       : (c >> 3) == 0x1e ? 3
                                          : 9;
  if (extra == 0) {
    ++i;
    return c;
  }
  if (extra == 9 || i + extra >= text.size()) {
    // A stray continuation byte, a bad lead byte or a sequence cut short.
    ++i;
    return 0xfffd;
  }
  // The mask drops the length bits of the lead byte: 5, 4 or 3 payload bits stay for 1, 2 or 3
  // extra bytes. E4 B8 AD gives 4, then 0x138, then 0x4e2d.
  char32_t cp = c & (0x3f >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(text[i + k]);
    if ((cc >> 6) != 0x2) {
      // Steps past the lead byte only, so the byte that broke the sequence is decoded on its own
      // next.
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (cc & 0x3f);
  }
  i += extra + 1;
  return cp;
}

float EstimateMeasurer::Width(std::string_view utf8, float size, bool bold) {
  float w = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, i);
    if (cp == ' ')
      w += 0.3f * size;
    else if (cp < 0x80)
      w += 0.55f * size;
    else
      w += size;
  }
  return bold ? w * 1.04f : w;
}

void AtlasRegistry::Register(std::shared_ptr<SpriteAtlas> atlas) {
  if (!atlas) return;
  for (auto& a : atlases_) {
    if (a->name == atlas->name) {
      // A second atlas of the same name takes over the first one's slot, which keeps the order
      // FindSprite searches in.
      a = std::move(atlas);
      return;
    }
  }
  atlases_.push_back(std::move(atlas));
}

int AtlasRegistry::AddRequestHandler(RequestHandler handler) {
  handlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void AtlasRegistry::RemoveRequestHandler(int id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

std::shared_ptr<SpriteAtlas> AtlasRegistry::Get(const std::string& name) const {
  for (auto& a : atlases_)
    if (a->name == name) return a;
  std::shared_ptr<SpriteAtlas> given;
  const auto handlers = handlers_;  // a handler may add or remove handlers
  for (auto& [id, handler] : handlers) {
    handler(name, [&given](std::shared_ptr<SpriteAtlas> a) {
      if (a && !given) given = std::move(a);
    });
    if (given) break;
  }
  // Kept, so later requests for its name skip the handlers.
  if (given) atlases_.push_back(given);
  return given;
}

std::pair<std::shared_ptr<SpriteAtlas>, const Sprite*> AtlasRegistry::FindSprite(
    const std::string& spriteName, const std::string& atlasName) const {
  if (!atlasName.empty()) {
    auto a = Get(atlasName);
    const Sprite* s = a ? a->Find(spriteName) : nullptr;
    return s ? std::pair{a, s} : std::pair<std::shared_ptr<SpriteAtlas>, const Sprite*>{};
  }
  for (auto& a : atlases_)
    if (const Sprite* s = a->Find(spriteName)) return {a, s};
  return {nullptr, nullptr};
}

void UiContext::Forget(const PointerTarget* target) {
  if (pressed == target) pressed = nullptr;
  if (dragging == target) dragging = nullptr;
  if (focused && static_cast<const PointerTarget*>(focused) == target) focused = nullptr;
}

UiContext& Ui(App& app) {
  return app.Extension<UiContext>();
}

AtlasRegistry& Atlases() {
  if (App* app = App::Current()) return Ui(*app).atlases;
  static AtlasRegistry empty;
  // Cleared on each call, so whatever was registered without an App is gone by the next one.
  empty.Clear();
  return empty;
}

UiContext* CurrentUi() {
  App* app = App::Current();
  return app ? &Ui(*app) : nullptr;
}

}  // namespace engine::ui
