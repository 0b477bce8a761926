// A floor tile of the board: painted when the ball touches it.
#pragma once

#include "engine/Component.h"
#include "engine/Renderables.h"

class Floor : public engine::Component {
 public:
  engine::MaterialPtr normalMat;
  engine::MaterialPtr highLightMat;
  engine::MeshRenderer* mesh = nullptr;

  // Contact step: another object entered the tile.
  void OnTriggerEnter(engine::Object& other);
};
