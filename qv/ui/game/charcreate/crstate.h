// The state bar: one button per creation state, the current one labelled.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrStateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
