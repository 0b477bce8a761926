// The lucky wheel's full-screen panel. No screen of this game opens it; it keeps its place in
// the panel family (its packets exist as the red packet's "Turntable" type).
#pragma once

#include "game/app/UIPanel.h"

class TurntableUI : public UIPanel<TurntableUI> {};
