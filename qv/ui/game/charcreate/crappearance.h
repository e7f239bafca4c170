// The appearance group of creation state 3, child 0 "Appearance" of the
// creation frame: four appearance pickers (hair style and hair colour in a
// column on the left, face and skin colour on the right), one of them open
// at a time.  Create parameter: the CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_APPEARANCE_CHILD_HAIR_STYLE = 0,
    CR_APPEARANCE_CHILD_HAIR_COLOR = 1,
    CR_APPEARANCE_CHILD_FACE = 2,
    CR_APPEARANCE_CHILD_SKIN_COLOR = 3,
    CR_APPEARANCE_PICKERS = 4,
};

int CrAppearanceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
