// The interface state one App owns: the registered sprite atlases, the text measurer the layout
// uses, the canvas, and the pointer state of the interface's event handling.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/SpriteAtlas.h"

namespace engine {
class App;
}

namespace engine::ui {

class Canvas;
class PointerTarget;
class InputField;

// Widths of text in canvas units; the renderer installs one backed by the real font.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Width(std::string_view utf8, float size, bool bold) = 0;
  // Distance from a line's top to its baseline, as a fraction of the font size.
  virtual float Ascent() const { return 0.92f; }
};

// A measurer without fonts: Chinese characters a full em, Latin about half of one.
class EstimateMeasurer : public TextMeasurer {
 public:
  float Width(std::string_view utf8, float size, bool bold) override;
};

class AtlasRegistry {
 public:
  using Give = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  // Asked for an atlas that is not registered; may hand it over through give (at once or never).
  using RequestHandler = std::function<void(const std::string& tag, const Give& give)>;

  void Register(std::shared_ptr<SpriteAtlas> atlas);
  // The atlas-request event: handlers in the order added; returns an id for removing.
  int AddRequestHandler(RequestHandler handler);
  void RemoveRequestHandler(int id);
  // The atlas of that name, asked of the request handlers when it is not registered; or null.
  std::shared_ptr<SpriteAtlas> Get(const std::string& name) const;
  // A sprite by name from the named atlas, or from any atlas when atlasName is empty
  // (in registration order). {null, null} when there is none.
  std::pair<std::shared_ptr<SpriteAtlas>, const Sprite*> FindSprite(
      const std::string& spriteName, const std::string& atlasName = "") const;
  const std::vector<std::shared_ptr<SpriteAtlas>>& All() const { return atlases_; }
  void Clear() {
    atlases_.clear();
    handlers_.clear();
  }

 private:
  // Atlases handed over by a request handler are kept too, so Get stays const for its callers.
  mutable std::vector<std::shared_ptr<SpriteAtlas>> atlases_;
  std::vector<std::pair<int, RequestHandler>> handlers_;
  int nextHandler_ = 1;
};

struct UiContext {
  AtlasRegistry atlases;
  std::unique_ptr<TextMeasurer> measurer = std::make_unique<EstimateMeasurer>();
  // The canvas that is drawn and takes the touch: the oldest one alive. A canvas made while
  // another is up (the main interface under the splash screen) takes over when that one goes.
  Canvas* canvas = nullptr;
  // Every canvas alive, oldest first.
  std::vector<Canvas*> canvases;

  // Pointer state: the element pressed, the one dragged, the focused input field.
  PointerTarget* pressed = nullptr;
  PointerTarget* dragging = nullptr;
  InputField* focused = nullptr;
  // Forgets a handler that is going away.
  void Forget(const PointerTarget* target);
};

// The interface state of an App: its atlases, canvas, pointer and text-entry state.
UiContext& Ui(App& app);
// The atlases registered with the App of this run (an empty registry when there is no App).
AtlasRegistry& Atlases();
// The interface state of the App of this run, or null.
UiContext* CurrentUi();

// Decodes the next UTF-8 code point at text[i] and advances i; invalid bytes count as one
// code point of their own.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace engine::ui
