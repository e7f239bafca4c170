// The preview doll of character creation: keeps the creation character of
// the pre-game scene in step with the creation context, and loads the files
// of each equipment item before the item is shown.  Create parameter: the
// CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_DOLL_CHILD_DOWNLOAD = 0,
    CR_DOLL_ITEM_SLOTS = 9,         // item equipment slots 0..8
};

int CrAppearanceDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
