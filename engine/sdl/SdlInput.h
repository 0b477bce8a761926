// Maps SDL mouse and touch events onto the engine's touch model: a left-button drag is finger 0,
// real touches get the lowest free finger number; positions in drawable pixels with y up.
// Typed text and the Backspace and Enter keys become the input's text events.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>

#include "engine/Input.h"

namespace engine::sdl {

class SdlInput {
 public:
  // Window size in screen coordinates (mouse events) and in drawable pixels (the engine's pixels).
  void SetViewport(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Feeds one event to input; false when the event is neither a pointer event nor text entry.
  bool HandleEvent(const SDL_Event& event, Input& input);
  // Cancels every finger that is down (focus lost, window hidden).
  void CancelAll(Input& input);

  bool MouseDown() const { return mouseDown_; }

 private:
  Vec2 FromWindow(float x, float y) const;
  Vec2 FromNormalised(float x, float y) const;
  int FreeFingerId() const;

  int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> touches_;  // SDL finger -> our finger number
};

}  // namespace engine::sdl
