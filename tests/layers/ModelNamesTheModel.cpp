// Compiles: a file of the model floor naming the model and the engine (the check's control).
#include "engine/App.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
