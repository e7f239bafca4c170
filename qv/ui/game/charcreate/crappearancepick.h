// The appearance picker of the appearance group: one appearance property's
// choices.  Control message 70 with 1 opens it, with 0 closes it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

class CharCreateContext;

struct CrAppearancePickParam {
    CharCreateContext* context;
    uint32_t property;              // CHAR_APPEARANCE_*
    uint32_t layout;                // the picker's layout value
};

enum : unsigned { CR_PICK_MSG_OPEN = 70 };

int CrAppearancePickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
