// Material slot of the material pane: one material's count and icon, the
// pane's stored item of that material as a drag source, highlighted while
// a matching item hovers over the pane.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_ELEMENT_SLOT_MSG_KIND = 70,
    INV_ELEMENT_SLOT_MSG_HIGHLIGHT = 71,    // param1 0 or 1
    INV_ELEMENT_SLOT_MSG_ITEM = 72,         // param1 item (0 none)
    INV_ELEMENT_SLOT_MSG_STATE = 73,        // param1 GmInvElementSlotState* out
    INV_ELEMENT_SLOT_NOTIFY_CLICK = 6,
    INV_ELEMENT_SLOT_NOTIFY_STORE = 8,      // param1 item, param2 split flag
    INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED = 9,
    INV_ELEMENT_SLOT_CHILD_COUNT = 1,
    INV_ELEMENT_ICONS = 38,
    INV_ELEMENT_ART_ATLAS = 199313,
    INV_ELEMENT_ART_BACK = 143027,
    INV_ELEMENT_TEXT_COUNT = 4,
};

struct GmInvElementSlotState {
    unsigned element;
    uint32_t item;
    unsigned quantity;
    bool highlight;
    uint32_t countColor;
};

// Create parameter: the material.
int GmInvElementSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
bool GmInvElementSlotGetState(unsigned frameId, GmInvElementSlotState* out);
// Whether the shared material art exists (tests of its lifetime).
bool GmInvElementSlotHasArt();
