// The sex page (state 2): two cards, each showing the preview of one sex.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrSexProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
