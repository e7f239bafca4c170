// The profession page (state 1): one card per profession of the chosen chapter.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrProfessionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
