// Material pane of the account storage (tab 14): the material storage bag
// (bag slot 5) shown as one fixed slot per material, with its count and
// icon.  A material item dropped on the pane goes to its material's slot.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_ELEMENT_NONE = 41,              // ITEM_ELEMENTS: no material
    INV_ELEMENT_MSG_STORE = 70,         // param1 item, param2 split flag
    INV_ELEMENT_NOTIFY_DRAG_ENDED = 6,
    INV_ELEMENT_SLOT_W = 60,
    INV_ELEMENT_SLOT_H = 16,
    INV_ELEMENT_PANE_W = 208,
};

// The slot position of a material (INV_ELEMENT_NONE: no slot).  Every
// material of the constant tables has a slot, at its own number.
unsigned GmInvElementSlotPosition(unsigned element);
// The lower left corner of the slot at a position in a pane of a height.
FramePointF GmInvElementSlotAt(unsigned position, float paneHeight);
float GmInvElementPaneHeight(unsigned slots);

// The pane's drop answer: a move (3) for an item with a material slot.
unsigned GmInvElementBagDropResult(unsigned kind, uint32_t item);

// Create parameter: the bag slot.
int GmInvElementBagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The item the pane holds for a material (tests).
uint32_t GmInvElementBagGetItem(unsigned frameId, unsigned element);
