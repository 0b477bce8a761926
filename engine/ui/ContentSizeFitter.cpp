/*
 * Resizes an element to fit the text on the same object, and does nothing when the text or the
 * RectTransform is absent.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

void ContentSizeFitter::SetLayoutHorizontal() {
  if (horizontalFit != FitMode::PreferredSize) return;
  auto* rt = GetObject().GetComponent<RectTransform>();
  auto* text = GetObject().GetComponent<Text>();
  if (rt && text) rt->SetSizeWithCurrentAnchors(0, text->PreferredWidth());
}

// Wraps at the element's current width, so any horizontal fit has to be applied first.
void ContentSizeFitter::SetLayoutVertical() {
  if (verticalFit != FitMode::PreferredSize) return;
  auto* rt = GetObject().GetComponent<RectTransform>();
  auto* text = GetObject().GetComponent<Text>();
  if (rt && text) rt->SetSizeWithCurrentAnchors(1, text->PreferredHeight(rt->GetRect().w));
}

}  // namespace engine::ui
