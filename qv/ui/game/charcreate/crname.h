// The name page (state 5): the label and the name-entry control.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
