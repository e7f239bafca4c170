// The game view, child 6 of the Game frame (CONTROL_GAME_VIEW): the world
// and its overlays.  Create parameter: the map-load flags.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int GmViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
