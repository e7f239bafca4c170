// The selection highlight control: a frame behind a list item that draws
// the game's highlight art while the item is under the mouse or selected.
// The item drives it with two class messages and lays it over itself;
// the highlight never takes the mouse.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CTL_SELECTION_MSG_HOVER = 70,        // param1: non-zero while under the mouse
    GM_CTL_SELECTION_MSG_SELECTED = 71,     // param1: non-zero while selected
    GM_CTL_SELECTION_MSG_GET_STATE = 72,    // returns bit 0x1 hover, 0x2 selected
    GM_CTL_SELECTION_LAYER = 0,
};

int GmCtlSelectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
