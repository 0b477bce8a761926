// Must not compile: a file of the game's model floor naming a screen.
#include "game/maze/GameUI.h"
