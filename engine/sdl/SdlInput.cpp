/*
 * Converts mouse positions from window coordinates and touch positions from the 0 to 1 range into
 * drawable pixels with y up, and passes presses, moves and releases to an Input under small finger
 * numbers. The conversions use the sizes last given to SetViewport, so that call has to come
 * before pointer events are fed. The state in mouseDown_ and touches_ lets HandleEvent drop moves
 * and releases that have no matching press, and lets CancelAll end whatever is still down.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace engine::sdl {

void SdlInput::SetViewport(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  // Sizes are kept at 1 or more, so FromWindow never divides by zero.
  windowW_ = std::max(1, windowWidth);
  windowH_ = std::max(1, windowHeight);
  pixelW_ = std::max(1, pixelWidth);
  pixelH_ = std::max(1, pixelHeight);
}

// With a 400 x 800 window of 800 x 1600 pixels, mouse (100, 200) scales to (200, 400) and, counted
// from the bottom, becomes (200, 1200).
Vec2 SdlInput::FromWindow(float x, float y) const {
  float px = x * static_cast<float>(pixelW_) / static_cast<float>(windowW_);
  float py = y * static_cast<float>(pixelH_) / static_cast<float>(windowH_);
  return {px, static_cast<float>(pixelH_) - py};
}

Vec2 SdlInput::FromNormalised(float x, float y) const {
  return {x * static_cast<float>(pixelW_), (1.f - y) * static_cast<float>(pixelH_)};
}

// Number 0 is taken while the mouse button is down. With fingers 0 and 2 in use, the next touch
// gets 1.
int SdlInput::FreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = (id == 0 && mouseDown_);
    for (auto& [sdlId, ours] : touches_) used = used || ours == id;
    if (!used) return id;
  }
}

bool SdlInput::HandleEvent(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthesised mouse events; those are handled as touches.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return true;
      if (!mouseDown_) {
        mouseDown_ = true;
        input.FingerDown(
            0, FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      }
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return true;
      input.FingerMove(
          0, FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          !mouseDown_)
        return true;
      mouseDown_ = false;
      input.FingerUp(
          0, FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return true;
    case SDL_FINGERDOWN: {
      // A second press of a finger already down keeps its number.
      if (touches_.count(event.tfinger.fingerId)) return true;
      int id = FreeFingerId();
      touches_[event.tfinger.fingerId] = id;
      input.FingerDown(id, FromNormalised(event.tfinger.x, event.tfinger.y));
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = touches_.find(event.tfinger.fingerId);
      if (it != touches_.end())
        input.FingerMove(it->second, FromNormalised(event.tfinger.x, event.tfinger.y));
      return true;
    }
    case SDL_FINGERUP: {
      auto it = touches_.find(event.tfinger.fingerId);
      if (it != touches_.end()) {
        // The number is read before the entry goes; erasing it frees the number for the next
        // touch.
        input.FingerUp(it->second, FromNormalised(event.tfinger.x, event.tfinger.y));
        touches_.erase(it);
      }
      return true;
    }
    case SDL_TEXTINPUT:
      input.TextEntered(event.text.text);
      return true;
    case SDL_KEYDOWN:
      // The editing keys of text entry; other keys are left to the window.
      if (event.key.keysym.sym == SDLK_BACKSPACE) {
        input.KeyBackspace();
        return true;
      }
      if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
        // Holding Enter counts once, while a held Backspace goes on deleting.
        if (!event.key.repeat) input.KeyEnter();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void SdlInput::CancelAll(Input& input) {
  if (mouseDown_) input.FingerCancel(0);
  mouseDown_ = false;
  for (auto& [sdlId, ours] : touches_) input.FingerCancel(ours);
  touches_.clear();
}

}  // namespace engine::sdl
