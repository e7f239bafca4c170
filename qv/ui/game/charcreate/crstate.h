// The state bar: one button per creation state, the current one labelled.
// Create parameter: the CharCreateContext (crcontext.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_STATE_LAYOUT_BAR = 1,            // the buttons' layout type in the bar
    CR_STATE_LAYOUT_TYPES = 3,
    CR_STATE_ART_MARKS = 144533,        // four 32 x 32 marks
    CR_STATE_MARKS_ART_W = 128,
    CR_STATE_MARKS_ART_H = 32,
    CR_STATE_ART_PLATE = 164424,        // the label plate, stretched
    CR_STATE_PLATE_ART_W = 64,
    CR_STATE_PLATE_ART_H = 32,
};

// Messages of a state button: the current state (param1); its width in the
// bar (param2 float*).
enum : unsigned {
    CR_STATE_BUTTON_MSG_CURRENT = 70,
    CR_STATE_BUTTON_MSG_WIDTH = 90,
};

// Create parameter of a state button.
struct CrStateButtonParam {
    unsigned index;
    unsigned state;
    unsigned layoutType;                // < CR_STATE_LAYOUT_TYPES
};

int CrStateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// A button of the bar: a press notifies the bar; it shows its state's label
// on a plate while that state is current, else a mark.
int CrStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
