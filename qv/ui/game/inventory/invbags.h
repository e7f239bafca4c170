// The bag bar of the inventory window: the five carried bags as item
// slots ("Slot1"-"Slot5") and the trash ("Trash"), placed by the form
// "Inventory-Bags".  A click opens a bag, a drag hovering over a bag opens
// it, and a drop puts a bag in place or moves an item into that bag.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_BAGS_POSITIONS = 5,
    INV_BAGS_CHILD_TRASH = 5,
    INV_BAGS_MSG_OPEN = 70,             // param1 bag-bar position shown open (21 none)
    INV_BAGS_NOTIFY_CLICK = 6,          // param1 bag slot
    INV_BAGS_NOTIFY_HOVER = 7,          // param1 bag slot
    INV_BAGS_SLOT_FLAGS = 7,
    INV_BAGS_PLACE_ANY = 255,           // request 132's slot: 256 on the wire
    INV_BAGS_UI_NOT_HANDLED = 0x1000019E,
};

int GmInvBagsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The background kind of a bar position when its bag is not open.
unsigned GmInvBagsKind(unsigned position);
// What a drop of item at bar position p does (tests): a request or the
// move broadcast, as the bar sends it.
void GmInvBagsDrop(unsigned position, uint32_t item, bool split);
