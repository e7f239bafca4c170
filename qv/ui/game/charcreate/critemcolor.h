// The equipment-colour page of creation state 4: one editor per armour slot
// (head, torso, legs, hands, feet) with the slot's item icon and a dye
// colour picker; the head editor also offers to show the headgear.
// Create parameter: the CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_ITEMCOLOR_EDITORS = 5,           // editors 0..4 (context slots), labels 5..9
    CR_ITEMCOLOR_CHILD_LABEL_FIRST = 5,
    // Children of an editor.
    CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD = 0,
    CR_ITEMCOLOR_EDIT_CHILD_ICON = 1,
    CR_ITEMCOLOR_EDIT_CHILD_COLORS = 2,
};

int CrItemColorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
