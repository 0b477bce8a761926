// Base of the elements that draw (images and texts): a colour tint and whether touches stop on
// the element.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

}  // namespace engine::ui
