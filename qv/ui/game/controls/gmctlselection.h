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

// The answers of a list row that carries the highlight.
// A left button press notifies notifySelect, then notifyActivate on a
// double click while the row still stands; false for any other press.
bool GmCtlSelectionRowButtonDown(unsigned row, uintptr_t param1, unsigned notifySelect, unsigned notifyActivate);
// A size query (param1): the available width by height; false without a
// query or a result to fill.
bool GmCtlSelectionRowSize(uintptr_t param1, float height);
