// A one-line text entry: a tap focuses it, typed text (the Input's text events) is appended,
// Backspace removes the last character, Enter ends the edit. Shows its placeholder while empty
// and a blinking caret while focused.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/ui/PointerTarget.h"

namespace engine {
class Object;
}

namespace engine::ui {

class Text;

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

class InputField : public PointerTarget {
 public:
  Text* textComponent = nullptr;
  Object* placeholder = nullptr;
  // Longest text in characters (code points); 0 = no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  std::vector<std::function<void(const std::string&)>> onValueChanged;
  std::vector<std::function<void(const std::string&)>> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Sets the text (cut to the limit and filtered by the content type).
  void SetText(const std::string& text, bool notify = true);
  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // One typed piece of text or editing key, while focused.
  void OnTextEvent(const TextEvent& e);

  void OnPointerClick(const PointerEvent&) override { ActivateInputField(); }
  void Update() override;

 private:
  bool Accepts(char32_t cp, const std::string& sofar) const;
  void Refresh();
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui
