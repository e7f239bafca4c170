// Character select, child 1 of the pre-game scene: the account's characters,
// their models on the stage and the way into the game.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int UiCharSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
