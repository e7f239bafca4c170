// Item tool tips: the tip windows that describe an item when the mouse rests
// on an item picture.  A frame attaches one of the procedures with
// FrameSetTip and the create record below; the tip frame is created with a
// copy of it when the tip opens and destroyed when it closes.  The element
// tip takes the element index itself as its create parameter (no record:
// FrameSetTip with createBytes 0).
//
// A tip shows the item's name as a title (child 1, text style 7) and its
// description as a body (child 0); the pair tip adds the second item below
// (children 3 and 2), the stack tip a line counting the stacks (child 2).
// The texts are recomposed when the item client says an item changed
// (0x10000104).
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
struct GmTipItemPairCreate {
    uint32_t firstItemId;
    uint32_t secondItemId;
    uint32_t flags;
};
// A stack size of 0 is refused (logged; the tip stays empty).
struct GmTipItemStackCreate {
    uint32_t itemId;
    uint32_t stackSize;
    uint32_t flags;
};

enum : unsigned {
    GM_TIP_ITEM_CHILD_BODY = 0,
    GM_TIP_ITEM_CHILD_TITLE = 1,
    GM_TIP_ITEM_CHILD_BODY2 = 2,     // second body, or the stack line
    GM_TIP_ITEM_CHILD_TITLE2 = 3,
    // Tip style: the holder's level goes to the name composer (item tips).
    GM_TIP_ITEM_STYLE_HOLDER_LEVEL = 0x1000,
    GM_TIP_ITEM_MAX_WIDTH = 400,
    GM_TIP_ITEM_GAP = 5,
    // Text ids.
    GM_TIP_ITEM_TEXT_EMPTY = 1,
    GM_TIP_ITEM_TEXT_STACKS = 1060,      // (name, stacks, stack size)
    GM_TIP_ITEM_TEXT_PART_STACK = 1061,  // (name, stack size)
    GM_TIP_ITEM_TEXT_ELEMENT = 2457,     // + bit 0 of the element's kind
};

int GmTipItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemPvpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemPairProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemStackProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTipItemElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
