// The game's edit-box look: pushed on every edit and auto-complete edit
// frame of the game when the frame is created.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
