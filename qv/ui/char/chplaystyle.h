// The play-style page, child 2 of the pre-game scene: the choice between a
// character of the world and missions and one for player-versus-player
// play before a new character is made.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int ChPlayStyleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
