// Item tool tips: the tip windows that describe an item when the mouse rests
// on an item picture.  A frame attaches one of the procedures with
// FrameSetTip and the create record below; the tip frame is created with a
// copy of it when the tip opens.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// The flags word goes to the item client's name composer unchanged; the
// item icon control passes 0xFF.
struct GmTipItemCreate {
    uint32_t itemId;
    uint32_t flags;
};
struct GmTipItemPvpCreate {
    uint32_t pvpIndex;
    uint32_t flags;
};
struct GmTipItemUnlockCreate {
    uint32_t unlockIndex;
    uint32_t flags;
};
struct GmTipItemQuantityCreate {
    uint32_t itemId;
    uint32_t quantity;
    uint32_t flags;
};

// Interims until the item windows are built: each logs and refuses the
// creation of its tip frame.
int GmTipItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemPvpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
