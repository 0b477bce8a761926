// Must not compile: engine code naming game code.
#include "game/util/CFunc.h"
