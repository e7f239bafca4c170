// The chapter page (state 0): one card per chapter; the owned ones bright.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int CrChapterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
