// The inventory window: row "Inventory" of the game view's window table.
// The roster chooses whose equipment the equipment panel shows; the bag
// bar shows the five carried bags and the trash; above them the page of
// one open bag.  The open bag is remembered in value preference 9 (bag
// slot + 1; 0 and 22 mean none).  The window mirrors the item client and
// keeps no item state of its own.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_CHILD_BAGS = 6,
    INV_CHILD_EQUIPMENT = 7,
    INV_CHILD_DIVIDER = 8,
    INV_CHILD_ROSTER = 9,
    INV_BAG_NONE = 21,

    INV_MSG_OPEN_BAG_4 = 70,
    INV_MSG_RESTORE = 71,
    INV_MSG_OPEN = 72,                  // param1 bag slot
    INV_MSG_TOGGLE = 73,                // param1 bag slot
    INV_MSG_GET_OPEN = 74,              // param1 unsigned* out: the open bag slot (21 none)

    INV_NOTIFY_OPENED = 6,              // param1 bag slot
    INV_NOTIFY_KEY_OPENED = 7,
    INV_NOTIFY_LOCK = 8,                // param2 unsigned* out: non-zero locks
    INV_NOTIFY_EQUIP_6 = 9,
    INV_NOTIFY_EQUIP_7 = 10,

    INV_PREF_OPEN_BAG = 9,
    INV_PREF_NONE = 22,
    INV_KEY_BAG_FIRST = 178,            // key controls 178-181: bag slots 0-3
    INV_KEY_BAG_LAST = 181,
    INV_TEXT_TITLE = 849,
    INV_TEXT_TITLE_AGENT = 51772,
};

int GmInventoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
