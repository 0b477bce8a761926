/*
 * Holds an entry field's text as UTF-8 and passes each change through SetText, which filters it,
 * refreshes what is shown and then notifies. The focused pointer in UiContext and the field's own
 * flag together mark the field being edited, and activating one field first ends the edit of
 * another. Update refreshes every frame, which makes the caret blink.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiContext.h"

namespace engine::ui {

bool InputField::Accepts(char32_t cp, const std::string& sofar) const {
  if (cp < 0x20 || cp == 0x7f) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && sofar.empty());
    case ContentType::DecimalNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && sofar.empty()) ||
             (cp == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    default:
      return true;
  }
}

void InputField::SetText(const std::string& text, bool notify) {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    char32_t cp = NextCodePoint(text, i);
    // A lone byte of 0x80 or more is malformed UTF-8 and is dropped; a real U+FFFD takes three
    // bytes and stays.
    if (cp == 0xfffd && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80) continue;
    if (!Accepts(cp, out)) continue;
    // Only accepted characters count: with a limit of 3 on an integer field, "1a234" gives "123".
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    out.append(text, start, i - start);
    ++count;
  }
  const bool changed = out != text_;
  text_ = std::move(out);
  Refresh();
  if (changed && notify) {
    // Iterating a copy lets a handler add or remove handlers.
    auto copy = onValueChanged;
    for (auto& h : copy)
      if (h) h(text_);
  }
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  UiContext& ui = engine::ui::Ui(GetApp());
  if (ui.focused && ui.focused != this) ui.focused->DeactivateInputField();
  ui.focused = this;
  focused_ = true;
  Refresh();
}

void InputField::DeactivateInputField() {
  UiContext& ui = engine::ui::Ui(GetApp());
  if (ui.focused == this) ui.focused = nullptr;
  if (!focused_) return;
  // Cleared before the handlers run, so a handler that deactivates again returns early and the
  // edit ends once.
  focused_ = false;
  Refresh();
  auto copy = onEndEdit;
  for (auto& h : copy)
    if (h) h(text_);
}

void InputField::OnTextEvent(const TextEvent& e) {
  if (!focused_) return;
  switch (e.kind) {
    case TextEvent::Kind::Text:
      SetText(text_ + e.text);
      break;
    case TextEvent::Kind::Backspace: {
      if (text_.empty()) break;
      // Back to the start of the last code point.
      size_t cut = text_.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xc0) == 0x80) --cut;
      // For "aé" (61 C3 A9) the cut moves from 2 to 1, leaving "a".
      SetText(text_.substr(0, cut));
      break;
    }
    case TextEvent::Kind::Enter:
      DeactivateInputField();
      break;
  }
}

void InputField::Update() {
  if (focused_ && !IsInteractable()) DeactivateInputField();
  Refresh();
}

void InputField::Refresh() {
  if (placeholder) placeholder->SetActive(text_.empty() && !focused_);
  if (!textComponent) return;
  textComponent->richText = false;
  // The caret goes on a copy and so never enters text_.
  std::string shown = text_;
  // The caret blinks twice a second while focused.
  if (focused_ && std::fmod(GetApp().Time(), 1.f) < 0.5f) shown += "|";
  textComponent->text = std::move(shown);
}

}  // namespace engine::ui
