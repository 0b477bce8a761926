// Must not compile: the engine's core naming its interface library.
#include "engine/ui/Canvas.h"
