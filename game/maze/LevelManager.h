// The level counter: which level is being played, advanced when a level is won.
#pragma once

#include <cstdint>

#include "engine/Component.h"

namespace engine {
class Object;
}

class LevelManager : public engine::Component {
 public:
  // Not used.
  engine::Object* level = nullptr;
  // Number of the level being played, from 1.
  int32_t curLevel = 1;
  // Not used.
  int32_t levelCount = 0;

  void InitLevel() {}
  // The level to play: the larger of the record's level and its copy kept in document 3.
  void LoadCurLevel();
  // Records the won level and advances to the next one.
  void SetToNextLevel();
};
