// The trash of the bag bar: takes a dragged item or an empty bag and asks
// before the item is destroyed.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_TRASH_CHILD_BOX = 0,
    INV_TRASH_BOX_STYLES = 0x289010,
    INV_TRASH_TEXT_CONFIRM = 793,       // "%str1%" the item's name (type 10)
    INV_TRASH_TEXT_YES = 23,
    INV_TRASH_TEXT_NO = 24,
    INV_TRASH_ART = 122676,
    INV_TRASH_NAME_FLAGS = 255,
};

int GmInvTrashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The trash's answer to a drag of kind over it.
unsigned GmInvTrashDropResult(unsigned kind, uint32_t item);
