/*
 * Queues finger events as they come and turns them into the frame's touch list in BeginFrame.
 * Between two BeginFrame calls the touches and text therefore stay fixed, however many events
 * arrive. Events are applied in arrival order, and those for a finger without a touch are ignored,
 * except Down.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

void Input::FingerDown(int fingerId, Vec2 position) {
  pending_.push_back({Event::Kind::Down, fingerId, position});
}
void Input::FingerMove(int fingerId, Vec2 position) {
  pending_.push_back({Event::Kind::Move, fingerId, position});
}
void Input::FingerUp(int fingerId, Vec2 position) {
  pending_.push_back({Event::Kind::Up, fingerId, position});
}
void Input::FingerCancel(int fingerId) {
  pending_.push_back({Event::Kind::Cancel, fingerId, {}});
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the others are stationary until an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  auto find = [this](int id) {
    return std::find_if(touches_.begin(), touches_.end(),
                        [id](const Touch& t) { return t.fingerId == id; });
  };
  for (const Event& e : pending_) {
    // Looked up anew for each event, because a Down may grow touches_ and invalidate earlier
    // iterators.
    auto it = find(e.fingerId);
    switch (e.kind) {
      case Event::Kind::Down:
        if (it == touches_.end()) {
          touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        } else {
          // A repeated Down only moves the touch, so a finger id never appears twice.
          it->position = e.position;
        }
        break;
      case Event::Kind::Move:
        if (it != touches_.end() && !(it->position == e.position)) {
          // Moves within a frame add up: x going from 10 to 13 and then 18 gives a delta of 3 + 5
          // = 8.
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          // A touch that began this frame reports Began first; its moves show next frame.
          if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        }
        break;
      case Event::Kind::Up:
        if (it != touches_.end()) {
          it->position = e.position;
          it->phase = TouchPhase::Ended;
        }
        break;
      case Event::Kind::Cancel:
        if (it != touches_.end()) it->phase = TouchPhase::Canceled;
        break;
    }
  }
  pending_.clear();
  // Clearing before the swap drops last frame's text and leaves pendingText_ empty for the next.
  text_.clear();
  text_.swap(pendingText_);
}

}  // namespace engine
