// The touch model of the game: touches with phases, positions in pixels with y growing upwards.
// Backends (mouse, real touch, tests) feed raw finger events; each frame turns them into phases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Typed text and the editing keys, for the focused input field.
struct TextEvent {
  enum class Kind { Text, Backspace, Enter } kind = Kind::Text;
  std::string text;  // UTF-8, for Kind::Text
};

class Input {
 public:
  // Raw events from a backend, applied at the start of the next frame.
  void FingerDown(int fingerId, Vec2 position);
  void FingerMove(int fingerId, Vec2 position);
  void FingerUp(int fingerId, Vec2 position);
  void FingerCancel(int fingerId);

  // Text entry from a keyboard backend, delivered with the next frame.
  void TextEntered(std::string utf8) { pendingText_.push_back({TextEvent::Kind::Text, std::move(utf8)}); }
  void KeyBackspace() { pendingText_.push_back({TextEvent::Kind::Backspace, {}}); }
  void KeyEnter() { pendingText_.push_back({TextEvent::Kind::Enter, {}}); }
  // This frame's text events.
  const std::vector<TextEvent>& TextEvents() const { return text_; }

  // Turns the events since the last frame into this frame's touches.
  void BeginFrame();

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& Touches() const { return touches_; }

 private:
  struct Event {
    enum class Kind { Down, Move, Up, Cancel } kind;
    int fingerId;
    Vec2 position;
  };
  std::vector<Event> pending_;
  std::vector<Touch> touches_;
  std::vector<TextEvent> pendingText_, text_;
};

}  // namespace engine
