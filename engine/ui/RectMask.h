// Clips the drawing and the touches of everything below the element to the element's rectangle.
#pragma once

#include "engine/Component.h"

namespace engine::ui {

class RectMask : public Component {};

}  // namespace engine::ui
